#include "common/proto/message_debug.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/proto/catalog_fields.h"
#include "common/proto/debug_writer.h"

namespace velmoran {
namespace {

// Walks a message in field order and hands each item to the writer, to its full depth. The
// recursion is as deep as the message: the MessagePack budget admits the deepest, about 770
// messages, at about a kilobyte of stack each under the sanitizers and a tenth of that in a
// release build. Reading that message takes more than printing it: read and printed, it stays
// within 1.5 MiB of stack in a release build and 3 MiB under the sanitizers
// (kDeepestCatalogStack in the tests).
class DebugPrinter {
 public:
  DebugPrinter(std::string& out, bool pretty) : writer_(out, pretty) {}

  void item(bool value) { writer_.boolean(value); }
  void item(std::uint32_t value) { writer_.number(std::uint64_t{value}); }
  void item(std::uint64_t value) { writer_.number(value); }
  void item(std::int32_t value) { writer_.number(std::int64_t{value}); }
  void item(std::int64_t value) { writer_.number(value); }
  void item(const std::string& value) { writer_.text(value); }

  template <typename T>
  void item(const std::optional<T>& value) {
    if (!value) return writer_.word("None");
    writer_.begin_tuple("Some");
    item(*value);
    writer_.end_tuple();
  }

  template <typename T>
  void item(const std::vector<T>& values) {
    writer_.begin_list();
    for (const T& value : values) {
      writer_.element();
      item(value);
    }
    writer_.end_list();
  }

  template <CatalogMessage M>
  void item(const M& message) {
    record(CatalogFields<M>::name, [&] {
      for_each_catalog_field<M>([&](const auto& row) { field(row.name, row.of(message)); });
    });
  }

  // The `object` of a ValueMsg, set or not.
  void item(const Object& value) {
    if (value.index() == ObjectTag::Unset) return writer_.word("None");
    writer_.begin_tuple("Some");
    object(value);
    writer_.end_tuple();
  }

  // The variant as a tuple of its name around its payload; the bytes of ValueStr as a list
  // of numbers, since they need not be text.
  void object(const Object& value) {
    if (value.index() == ObjectTag::Unset) return writer_.word("None");
    writer_.begin_tuple(object_variant_name(value.index()));
    std::visit([&](const auto& payload) { object_payload(payload); }, value);
    writer_.end_tuple();
  }

 private:
  void object_payload(std::monostate) {}
  void object_payload(float value) { writer_.float32(value); }
  void object_payload(double value) { writer_.float64(value); }
  void object_payload(const std::string& bytes) {
    writer_.begin_list();
    for (char byte : bytes) {
      writer_.element();
      writer_.number(std::uint64_t{static_cast<unsigned char>(byte)});
    }
    writer_.end_list();
  }
  template <typename T>
  void object_payload(const Box<T>& message) {
    item(*message);
  }
  template <typename T>
  void object_payload(const T& scalar) {
    item(scalar);
  }

  template <typename T>
  void field(std::string_view name, const T& value) {
    writer_.field(name);
    item(value);
  }

  template <typename Fields>
  void record(std::string_view name, Fields fields) {
    writer_.begin_record(name);
    fields();
    writer_.end_record();
  }

  DebugWriter writer_;
};

}  // namespace

#define VELMORAN_DEFINE_DEBUG(message)                                           \
  void append_message_debug(std::string& out, const message& msg, bool pretty) { \
    DebugPrinter(out, pretty).item(msg);                                         \
  }
VELMORAN_CATALOG_MESSAGES(VELMORAN_DEFINE_DEBUG)
#undef VELMORAN_DEFINE_DEBUG

void append_value_object_debug(std::string& out, const Object& object, bool pretty) {
  DebugPrinter(out, pretty).object(object);
}

std::string value_object_debug(const Object& object, bool pretty) {
  std::string out;
  append_value_object_debug(out, object, pretty);
  return out;
}

}  // namespace velmoran
