// Records in MessagePack, driven by a table of fields: a map keyed by field name or by
// unsigned field index, an array of the fields in order, or a bin whose bytes are offered
// to the fields in order. A reader of a record is its field table and one call.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_input.h"
#include "common/codec/msgpack_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/codec/record_member.h"

namespace velmoran {

template <typename R>
struct MsgpackField {
  std::string_view name;
  // Reads the field's value at the position into the record.
  MpResult<void> (*read)(MsgpackInput& input, R& record);
  // Takes one byte of a bin read as a sequence; null when the field refuses bytes.
  MpResult<void> (*take_byte)(std::uint8_t byte, R& record) = nullptr;
  // The expected text of the refusal of a byte (kListExpected, "tuple struct VertexKey").
  std::string_view byte_expected = {};
  // An optional field may be left out of the map form.
  bool optional = false;
};

template <typename R>
struct MsgpackRecordLayout {
  std::string_view expected;  // "struct DataSet", "tuple variant ValueType::BigDecimal"
  std::span<const MsgpackField<R>> fields;
  bool accepts_map = true;  // positional records and tuple variants have no map form
};

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

namespace msgpack_detail {

// A field key of the map form: a str or bin compared whole with the field names, or an
// unsigned-marker index; kNoField for a key that names no field. Every other key is an
// invalid type expecting "field identifier".
template <typename R>
MpResult<std::size_t> read_record_key(MsgpackInput& input, const MsgpackRecordLayout<R>& layout) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  const MarkerClass kind = marker.kind();
  if (kind == MarkerClass::Str || kind == MarkerClass::Bin) {
    TRY_ASSIGN(const std::string_view key, input.read_str_or_bin(marker));
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      if (layout.fields[i].name == key) return i;
    }
    return kNoField;
  }
  if (kind == MarkerClass::Unsigned) {
    TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
    if (scalar.unsigned_value < layout.fields.size()) {
      return static_cast<std::size_t>(scalar.unsigned_value);
    }
    return kNoField;
  }
  return fail(reject_marker(input, marker, "field identifier"));
}

// The key of the next map entry, its value skipped when the key names no field, or the
// repeated field refused: the field to read, or kNoField when the entry is done.
template <typename R>
MpResult<std::size_t> read_entry_key(MsgpackInput& input, const MsgpackRecordLayout<R>& layout,
                                     std::uint64_t seen) {
  TRY_ASSIGN(const std::size_t field, read_record_key(input, layout));
  if (field == kNoField) {
    TRY(skip_value(input));
    return kNoField;
  }
  if ((seen >> field) & 1)
    return fail(MessagePackError::duplicate_field(layout.fields[field].name));
  return field;
}

// The first required field never given, if any.
template <typename R>
MpResult<void> check_fields_given(const MsgpackRecordLayout<R>& layout, std::uint64_t seen) {
  for (std::size_t field = 0; field < layout.fields.size(); ++field) {
    const bool given = (seen >> field) & 1;
    if (!given && !layout.fields[field].optional) {
      return fail(MessagePackError::missing_field(layout.fields[field].name));
    }
  }
  return {};
}

// The map and array forms recurse through their fields' readers, so their frames hold only
// the record and one result at a time; failures are built out of line.
template <typename R>
MpResult<R> read_map_form(MsgpackInput& input, const MsgpackRecordLayout<R>& layout,
                          Marker marker) {
  assert(layout.fields.size() <= 64);
  MpResult<std::uint32_t> count = input.enter_container(marker);
  if (!count.ok()) return failed<R>(std::move(count).error());
  R record{};
  std::uint64_t seen = 0;
  for (std::uint32_t entry = 0; entry < *count; ++entry) {
    MpResult<std::size_t> field = read_entry_key(input, layout, seen);
    if (!field.ok()) return failed<R>(std::move(field).error());
    if (*field == kNoField) continue;
    MpResult<void> read = layout.fields[*field].read(input, record);
    if (!read.ok()) return failed<R>(std::move(read).error());
    seen |= std::uint64_t{1} << *field;
  }
  MpResult<void> complete = check_fields_given(layout, seen);
  if (!complete.ok()) return failed<R>(std::move(complete).error());
  input.leave_level();
  return record;
}

template <typename R>
MpResult<R> read_array_form(MsgpackInput& input, const MsgpackRecordLayout<R>& layout,
                            Marker marker) {
  MpResult<std::uint32_t> count = input.enter_container(marker);
  if (!count.ok()) return failed<R>(std::move(count).error());
  R record{};
  const std::size_t fields = layout.fields.size();
  for (std::size_t field = 0; field < fields; ++field) {
    if (field >= *count) {
      return failed<R>(
          MessagePackError::invalid_length(*count, record_length_text(layout.expected, fields)));
    }
    MpResult<void> read = layout.fields[field].read(input, record);
    if (!read.ok()) return failed<R>(std::move(read).error());
  }
  if (*count > fields) return failed<R>(MessagePackError::count_mismatch(fields));
  input.leave_level();
  return record;
}

// A bin whose bytes are offered to the fields in order, or a marker that is no record.
template <typename R>
[[gnu::noinline]] MpResult<R> read_bin_or_refuse(MsgpackInput& input,
                                                 const MsgpackRecordLayout<R>& layout,
                                                 Marker marker) {
  if (marker.kind() != MarkerClass::Bin) return fail(reject_marker(input, marker, layout.expected));
  TRY_ASSIGN(const std::string_view bytes, input.read_str_or_bin(marker));
  R record{};
  const std::size_t fields = layout.fields.size();
  for (std::size_t field = 0; field < fields; ++field) {
    if (field >= bytes.size()) {
      return fail(
          MessagePackError::invalid_length(field, record_length_text(layout.expected, fields)));
    }
    const auto byte = static_cast<std::uint8_t>(bytes[field]);
    const MsgpackField<R>& layout_field = layout.fields[field];
    if (layout_field.take_byte == nullptr) {
      return fail(
          MessagePackError::invalid_type(byte_found_text(byte), layout_field.byte_expected));
    }
    TRY(layout_field.take_byte(byte, record));
  }
  return record;
}

}  // namespace msgpack_detail

// Reads one record by its table. The map form fails on a repeated field before its value
// is read and, after the last entry, on the first required field never given; unknown keys
// have their values skipped. The array form reads the elements present and then fails when
// they are too few (invalid length) or too many (CountMismatch carrying the field count).
template <typename R>
MpResult<R> read_record(MsgpackInput& input, const MsgpackRecordLayout<R>& layout) {
  MpResult<Marker> marker = input.take_marker();
  if (!marker.ok()) return failed<R>(std::move(marker).error());
  const MarkerClass kind = marker->kind();
  if (kind == MarkerClass::Map && layout.accepts_map) {
    return msgpack_detail::read_map_form(input, layout, *marker);
  }
  if (kind == MarkerClass::Array) return msgpack_detail::read_array_form(input, layout, *marker);
  return msgpack_detail::read_bin_or_refuse(input, layout, *marker);
}

// An optional value: nil is consumed and gives nothing; any other marker is handed back to
// `read` (input → MpResult<T>), whose failure passes through unchanged.
template <typename T, typename Reader>
MpResult<std::optional<T>> read_optional(MsgpackInput& input, Reader&& read) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.kind() == MarkerClass::Nil) return std::optional<T>();
  input.put_back(marker);
  TRY_ASSIGN(T value, read(input));
  return std::optional<T>(std::move(value));
}

// Reads a member with `Reader` (a function of the input giving an MpResult of the member).
template <auto Member, auto Reader>
MpResult<void> read_member(MsgpackInput& input,
                           typename MemberOf<decltype(Member)>::Class& record) {
  auto value = Reader(input);
  if (!value.ok()) return failed<void>(std::move(value).error());
  record.*Member = std::move(value).value();
  return {};
}

// Takes a byte into a number member under the scalar rules.
template <auto Member>
MpResult<void> take_byte_member(std::uint8_t byte,
                                typename MemberOf<decltype(Member)>::Class& record) {
  using T = typename MemberOf<decltype(Member)>::Type;
  TRY_ASSIGN(record.*Member, scalar_as<T>(Scalar::from_byte(byte)));
  return {};
}

}  // namespace velmoran
