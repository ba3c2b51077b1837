#include "common/data_type/msgpack/msgpack_value_cell.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/codec/msgpack_scalar.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/value.h"
#include "common/data_type/value_text.h"
#include "common/text/float_text.h"
#include "common/text/integer_text.h"
#include "common/text/row_text_bound.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr std::uint8_t kOneEntryMap = 0x81;
constexpr std::uint8_t kNil = 0xc0;

// The bytes of one value as it is scanned: every read gives nothing where the bytes are not
// of its form or end too soon, and the value is then left to the full decode.
class ValueBytes {
 public:
  explicit ValueBytes(std::string_view bytes) : bytes_(bytes) {}

  std::size_t taken() const { return at_; }

  bool take(std::uint8_t marker) {
    if (at_ >= bytes_.size() || byte(at_) != marker) return false;
    ++at_;
    return true;
  }

  std::optional<Scalar> scalar() {
    const std::optional<ScannedScalar> scanned = scan_scalar(bytes_.substr(at_));
    if (!scanned) return std::nullopt;
    at_ += scanned->size;
    return scalar_of(scanned->marker, scanned->bits);
  }

  template <typename T>
  std::optional<T> number() {
    const std::optional<ScannedScalar> scanned = scan_scalar(bytes_.substr(at_));
    if (!scanned) return std::nullopt;
    at_ += scanned->size;
    return accepted_scalar<T>(scalar_of(scanned->marker, scanned->bits));
  }

  // The payload of a str or bin.
  std::optional<std::string_view> str_or_bin() {
    const std::optional<LengthPrefix> prefix = MsgpackInput::length_of(bytes_.substr(at_));
    if (!prefix) return std::nullopt;
    const MarkerClass kind = prefix->marker.kind();
    if (kind != MarkerClass::Str && kind != MarkerClass::Bin) return std::nullopt;
    return payload(prefix->size, prefix->length);
  }

 private:
  std::optional<std::string_view> payload(std::size_t head, std::size_t length) {
    if (bytes_.size() - at_ - head < length) return std::nullopt;
    const std::string_view taken = bytes_.substr(at_ + head, length);
    at_ += head + length;
    return taken;
  }

  std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A str or bin naming a kind, or an unsigned index of one.
std::optional<ValueKind> read_kind(ValueBytes& bytes) {
  if (const std::optional<std::string_view> name = bytes.str_or_bin()) {
    const std::optional<std::size_t> index = kValueVariants.find(*name);
    if (!index) return std::nullopt;
    return static_cast<ValueKind>(*index);
  }
  const std::optional<Scalar> index = bytes.scalar();
  if (!index || index->kind != Scalar::Kind::Unsigned || index->unsigned_value >= kValueKindCount) {
    return std::nullopt;
  }
  return static_cast<ValueKind>(index->unsigned_value);
}

// A number payload of kind K, read as the full decode reads it (its payload type) and shown by
// `show`.
template <ValueKind K, typename Show>
bool show_number(ValueBytes& bytes, std::string& out, Show show) {
  const std::optional<ValuePayloadType<K>> number = bytes.number<ValuePayloadType<K>>();
  if (!number) return false;
  show(out, *number);
  return true;
}

template <ValueKind K>
bool show_integer(ValueBytes& bytes, std::string& out) {
  return show_number<K>(bytes, out, append_integer<ValuePayloadType<K>>);
}

template <ValueKind K>
bool show_float(ValueBytes& bytes, std::string& out) {
  return show_number<K>(bytes, out, [](std::string& text, ValuePayloadType<K> value) {
    append_float_display(text, value);
  });
}

template <ValueKind K>
bool show_time(ValueBytes& bytes, std::string& out) {
  return show_number<K>(bytes, out, [](std::string& text, std::int64_t micros) {
    append_display_time(text, K, micros);
  });
}

// A text is a str or bin of UTF-8. This and show_payload are inlined into the loop of every
// cell (append_scalar_value_cell), where a call each would cost more than their own work; the
// compiler does not always inline them by itself.
[[gnu::always_inline]] inline bool show_text(ValueBytes& bytes, std::string& out) {
  const std::optional<std::string_view> text = bytes.str_or_bin();
  if (!text || !is_valid_utf8(*text)) return false;
  append_cell_text(out, *text);
  return true;
}

[[gnu::always_inline]] inline bool show_payload(ValueBytes& bytes, ValueKind kind,
                                                std::string& out) {
  switch (kind) {
    case ValueKind::None:
      if (!bytes.take(kNil)) return false;
      out.append(kNullDisplay);
      return true;
    case ValueKind::Byte:
      return show_integer<ValueKind::Byte>(bytes, out);
    case ValueKind::Boolean:
      return show_number<ValueKind::Boolean>(bytes, out, append_display_boolean);
    case ValueKind::Int64:
      return show_integer<ValueKind::Int64>(bytes, out);
    case ValueKind::Int32:
      return show_integer<ValueKind::Int32>(bytes, out);
    case ValueKind::UInt64:
      return show_integer<ValueKind::UInt64>(bytes, out);
    case ValueKind::UInt32:
      return show_integer<ValueKind::UInt32>(bytes, out);
    case ValueKind::Float:
      return show_float<ValueKind::Float>(bytes, out);
    case ValueKind::Double:
      return show_float<ValueKind::Double>(bytes, out);
    case ValueKind::String:
    case ValueKind::Text:
      return show_text(bytes, out);
    case ValueKind::Timestamp:
      return show_time<ValueKind::Timestamp>(bytes, out);
    case ValueKind::Date:
      return show_time<ValueKind::Date>(bytes, out);
    case ValueKind::Time:
      return show_time<ValueKind::Time>(bytes, out);
    case ValueKind::DateTime:
      return show_time<ValueKind::DateTime>(bytes, out);
    default:
      return false;
  }
}

}  // namespace

bool append_scalar_value_cell(MsgpackInput& input, std::string& out) {
  if (input.holds_marker()) return false;
  ValueBytes bytes(input.unread());
  const bool entry = bytes.take(kOneEntryMap);
  const std::optional<ValueKind> kind = read_kind(bytes);
  if (!kind) return false;
  if (!entry) {
    if (*kind != ValueKind::None) return false;
    out.append(kNullDisplay);
  } else if (!show_payload(bytes, *kind, out)) {
    return false;
  }
  input.advance(bytes.taken());
  return true;
}

}  // namespace velmoran
