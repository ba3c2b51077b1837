// The merges behind the message decoders: one per message, and the field-value merges they
// are built from, chosen by the type of the slot a field lands in. The one walk serves two
// sinks: a message's members, which it fills, and a Checked<message>, which it only checks,
// with the same failures in the same order and nothing built (see checked.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec/protobuf_fields.h"
#include "common/codec/protobuf_wire.h"
#include "common/proto/catalog_fields.h"
#include "common/proto/checked.h"
#include "common/proto/list_room_internal.h"
#include "common/proto/messages.h"
#include "common/proto/messages_fields.h"

namespace velmoran {

// Merges the field with `key` into the message; a tag it does not declare is skipped.
// `budget` is the nesting budget of the message itself. The catalog messages merge by their
// field lists (catalog_fields.h), the others by theirs (messages_fields.h).
#define VELMORAN_DECLARE_MERGE(message)                                                           \
  DecodeResult<void> merge_field(message& msg, ProtobufReader& reader, FieldKey key, int budget); \
  DecodeResult<void> merge_field(Checked<message>& msg, ProtobufReader& reader, FieldKey key,     \
                                 int budget);
VELMORAN_CATALOG_MESSAGES(VELMORAN_DECLARE_MERGE)
VELMORAN_DECODED_MESSAGES(VELMORAN_DECLARE_MERGE)
#undef VELMORAN_DECLARE_MERGE

// Merges one variant of `Object` given its tag (1-20): a held message variant of the same
// tag takes the new bytes merged in; any other case decodes a fresh payload that replaces
// what was held only once it decoded.
DecodeResult<void> merge_value_object(Object& object, ProtobufReader& reader, FieldKey key,
                                      int budget);
DecodeResult<void> merge_value_object(Checked<Object>& object, ProtobufReader& reader, FieldKey key,
                                      int budget);

template <typename M>
concept DecodableMessage = requires(M& msg, ProtobufReader& reader, FieldKey key, int budget) {
  merge_field(msg, reader, key, budget);
};

template <typename T>
concept WireScalar = std::is_arithmetic_v<T>;

template <WireScalar T>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int, T& slot) {
  return merge_scalar(reader, type, slot);
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      std::string& slot) {
  return merge_string(reader, type, slot);
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      std::vector<std::int32_t>& slot) {
  return merge_repeated_int32(reader, type, slot);
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      std::vector<std::string>& slot) {
  std::string element;
  TRY(merge_string(reader, type, element));
  slot.push_back(std::move(element));
  return {};
}

// The data set of an answer kept as bytes: only its framing is read, its places in the
// answer noted.
inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      DataSetBytes& slot) {
  TRY(expect_wire_type(type, WireType::LengthDelimited));
  const std::size_t length_at = reader.position();
  TRY_ASSIGN(const std::string_view bytes, reader.read_length_delimited());
  slot.parts.push_back({length_at, reader.position() - bytes.size(), bytes.size()});
  return {};
}

// What a Checked slot reads: each value as its slot's type reads it, held nowhere.
template <WireScalar T>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int, Checked<T>&) {
  T value{};
  return merge_scalar(reader, type, value);
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      Checked<std::string>&) {
  TRY(read_string(reader, type));
  return {};
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      Checked<std::vector<std::int32_t>>&) {
  return read_repeated_int32(reader, type, [](std::int32_t) {});
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      Checked<std::vector<std::string>>&) {
  TRY(read_string(reader, type));
  return {};
}

inline DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int,
                                      Checked<DataSetBytes>&) {
  TRY(read_bytes(reader, type));
  return {};
}

inline DecodeResult<void> merge_bytes(ProtobufReader& reader, WireType type,
                                      Checked<std::string>&) {
  TRY(read_bytes(reader, type));
  return {};
}

template <DecodableMessage M>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget, M& msg) {
  if constexpr (has_lists<M>()) make_list_room(msg, reader, type, budget);
  return merge_nested(reader, type, budget, [&reader, &msg](FieldKey key, int inner_budget) {
    return merge_field(msg, reader, key, inner_budget);
  });
}

template <DecodableMessage M>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget, Box<M>& box) {
  return merge_value(reader, type, budget, *box);
}

template <DecodableMessage M>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget,
                               std::vector<M>& slot) {
  // Merged in place: a failure fails the whole decode, so a partial element is never seen. The
  // list's room was made from its count as its message began (list_room_internal.h).
  return merge_value(reader, type, budget, slot.emplace_back());
}

template <typename T>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget,
                               std::optional<T>& slot) {
  if (!slot) slot.emplace();
  return merge_value(reader, type, budget, *slot);
}

// A Checked list, box or optional reads as its element does.
template <DecodableMessage M>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget,
                               Checked<Box<M>>&) {
  Checked<M> element;
  return merge_value(reader, type, budget, element);
}

template <DecodableMessage M>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget,
                               Checked<std::vector<M>>&) {
  Checked<M> element;
  return merge_value(reader, type, budget, element);
}

template <typename T>
DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int budget,
                               Checked<std::optional<T>>&) {
  Checked<T> value;
  return merge_value(reader, type, budget, value);
}

// Adds the field to the failure's path on the way out.
inline DecodeResult<void> in_field(DecodeResult<void> result, std::string_view message,
                                   std::string_view field) {
  if (!result.ok()) result.error().add_path(message, field);
  return result;
}

// A known field of `message`: its value merged into `slot` by the slot's type.
template <typename Slot>
DecodeResult<void> merge_known(std::string_view message, std::string_view field,
                               ProtobufReader& reader, FieldKey key, int budget, Slot& slot) {
  return in_field(merge_value(reader, key.wire_type, budget, slot), message, field);
}

// A known field of protobuf type `bytes`.
template <typename Slot>
DecodeResult<void> merge_known_bytes(std::string_view message, std::string_view field,
                                     ProtobufReader& reader, FieldKey key, Slot& slot) {
  return in_field(merge_bytes(reader, key.wire_type, slot), message, field);
}

inline DecodeResult<void> merge_known_bytes(std::string_view message, std::string_view field,
                                            ProtobufReader& reader, FieldKey key,
                                            std::optional<std::string>& slot) {
  if (!slot) slot.emplace();
  return merge_known_bytes(message, field, reader, key, *slot);
}

inline DecodeResult<void> merge_known_bytes(std::string_view message, std::string_view field,
                                            ProtobufReader& reader, FieldKey key,
                                            Checked<std::optional<std::string>>&) {
  Checked<std::string> value;
  return merge_known_bytes(message, field, reader, key, value);
}

// The slot of a field: its member, or, where the message is only checked, a Checked one.
template <typename Field, typename M>
typename Field::Type& slot_of(const Field& field, M& msg) {
  return field.of(msg);
}

template <typename T>
struct CheckedSlot {
  using Type = Checked<T>;
};
template <typename T>
struct CheckedSlot<Checked<T>> {
  using Type = Checked<T>;
};

template <typename Field, typename M>
typename CheckedSlot<typename Field::Type>::Type slot_of(const Field&, Checked<M>&) {
  return {};
}

// A field of a catalog message merged by its row into `slot`: the oneof by the variant the tag
// names, every other field by the type of its member.
template <CatalogMessage M, typename Field, typename Slot>
DecodeResult<void> merge_catalog_value(const Field& field, Slot&& slot, ProtobufReader& reader,
                                       FieldKey key, int budget) {
  if constexpr (std::is_same_v<typename Field::Type, Object>) {
    return in_field(merge_value_object(slot, reader, key, budget), CatalogFields<M>::name,
                    field.name);
  } else {
    return merge_known(CatalogFields<M>::name, field.name, reader, key, budget, slot);
  }
}

// The merge of a message by its list `fields`: `merge(row)` for the row that takes the key's
// tag, or the field skipped.
template <typename Fields, typename Merge>
DecodeResult<void> merge_by_row(const Fields& fields, Merge merge, ProtobufReader& reader,
                                FieldKey key, int budget) {
  DecodeResult<void> merged;
  bool known = false;
  const auto try_row = [&](const auto& field) {
    if (known || !field.has_tag(key.tag)) return;
    known = true;
    merged = merge(field);
  };
  std::apply([&](const auto&... field) { (try_row(field), ...); }, fields);
  if (!known) return reader.skip_field(key, budget);
  return merged;
}

// `Sink` is M or Checked<M>.
template <CatalogMessage M, typename Sink>
DecodeResult<void> merge_by_field_list(Sink& msg, ProtobufReader& reader, FieldKey key,
                                       int budget) {
  const auto merge = [&](const auto& field) {
    return merge_catalog_value<M>(field, slot_of(field, msg), reader, key, budget);
  };
  return merge_by_row(CatalogFields<M>::fields, merge, reader, key, budget);
}

// A field of a message of messages_fields.h merged into `slot` by the type of its member,
// `bytes` unchecked.
template <ListedMessage M, typename Field, typename Slot>
DecodeResult<void> merge_listed_value(const Field& field, Slot&& slot, ProtobufReader& reader,
                                      FieldKey key, int budget) {
  if constexpr (Field::text_form == TextForm::Bytes) {
    return merge_known_bytes(MessageFields<M>::name, field.name, reader, key, slot);
  } else {
    return merge_known(MessageFields<M>::name, field.name, reader, key, budget, slot);
  }
}

template <ListedMessage M, typename Sink>
DecodeResult<void> merge_by_field_list(Sink& msg, ProtobufReader& reader, FieldKey key,
                                       int budget) {
  const auto merge = [&](const auto& field) {
    return merge_listed_value<M>(field, slot_of(field, msg), reader, key, budget);
  };
  return merge_by_row(MessageFields<M>::fields, merge, reader, key, budget);
}

// A whole buffer merged into a fresh message, the way every top-level decode starts; a
// message that lies nested in another takes the budget its fields have there.
template <DecodableMessage M>
DecodeResult<M> decode_message(std::string_view bytes, int budget = kProtobufNestingBudget) {
  M msg;
  ProtobufReader reader(bytes);
  while (!reader.at_end()) {
    TRY_ASSIGN(const FieldKey key, reader.read_key());
    TRY(merge_field(msg, reader, key, budget));
  }
  return msg;
}

}  // namespace velmoran

// The merge and the check of `message` by its field list, defined in the file of the message's
// group, inside namespace velmoran.
#define VELMORAN_DEFINE_MERGE(message)                                                             \
  DecodeResult<void> merge_field(message& msg, ProtobufReader& reader, FieldKey key, int budget) { \
    return merge_by_field_list<message>(msg, reader, key, budget);                                 \
  }                                                                                                \
  DecodeResult<void> merge_field(Checked<message>& msg, ProtobufReader& reader, FieldKey key,      \
                                 int budget) {                                                     \
    return merge_by_field_list<message>(msg, reader, key, budget);                                 \
  }
