// Records in JSON, driven by a table of fields: an object keyed by field name, or an array
// of the fields in declaration order. A record's table is a list of rows, each a field's name
// and the member it fills, its reader chosen by the member's type (JsonReadOf), so that a
// reader of a record is its table and one call.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec/decode_format.h"
#include "common/codec/decode_texts.h"
#include "common/codec/json_list.h"
#include "common/codec/json_reader.h"
#include "common/codec/json_scalar.h"
#include "common/codec/record_member.h"

namespace velmoran {

template <typename R>
struct JsonField {
  std::string_view name;
  // Reads the field's value at the position into the record.
  JsonResult<void> (*read)(JsonReader& reader, R& record);
  // An optional field may be absent from the object form; every other field is required.
  bool optional = false;
};

template <typename R>
struct JsonRecordLayout {
  std::string_view expected;  // "struct Vertex": quoted when the value is no object or array
  std::span<const JsonField<R>> fields;
  bool accepts_object = true;  // a tuple struct has the array form alone
};

// The reader of a type, by the type: `static JsonResult<T> read(JsonReader&)`. Scalars, text,
// lists and optional values are given here; a record type declares its own beside its table.
template <typename T>
struct JsonReadOf;

// Declares `function` (reader → JsonResult<Type>) the reader of Type.
#define VELMORAN_JSON_READ_OF(Type, function)                                     \
  template <>                                                                     \
  struct JsonReadOf<Type> {                                                       \
    static JsonResult<Type> read(JsonReader& reader) { return function(reader); } \
  }

template <>
struct JsonReadOf<bool> {
  static JsonResult<bool> read(JsonReader& reader) { return read_json_bool(reader); }
};

template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct JsonReadOf<T> {
  static JsonResult<T> read(JsonReader& reader) { return read_json_number<T>(reader); }
};

template <>
struct JsonReadOf<std::string> {
  static JsonResult<std::string> read(JsonReader& reader) { return read_json_string(reader); }
};

template <typename T>
struct JsonReadOf<std::vector<T>> {
  static JsonResult<std::vector<T>> read(JsonReader& reader) {
    return read_json_list<T, JsonReadOf<T>::read>(reader);
  }
};

// "null", read as a whole literal, where a value may be left unset: true when it stood there.
JsonResult<bool> read_json_null_ahead(JsonReader& reader);

// An optional value: "null" leaves it unset, anything else (the end of the input included)
// goes to Read (reader → JsonResult<T>).
template <typename T, auto Read>
JsonResult<std::optional<T>> read_json_optional(JsonReader& reader) {
  TRY_ASSIGN(const bool null, read_json_null_ahead(reader));
  if (null) return std::optional<T>();
  JsonResult<T> value = Read(reader);
  if (!value.ok()) return json_failed<std::optional<T>>(std::move(value).error());
  return std::optional<T>(std::move(value).value());
}

template <typename T>
struct JsonReadOf<std::optional<T>> {
  static JsonResult<std::optional<T>> read(JsonReader& reader) {
    return read_json_optional<T, JsonReadOf<T>::read>(reader);
  }
};

using JsonFormat = DecodeFormat<JsonReader, JsonError, JsonReadOf>;

template <typename T>
inline constexpr bool kIsJsonOptional = false;
template <typename T>
inline constexpr bool kIsJsonOptional<std::optional<T>> = true;

// Reads a member with Reader (reader → JsonResult of the member's type).
template <auto Member, auto Reader>
JsonResult<void> read_json_member(JsonReader& reader,
                                  typename MemberOf<decltype(Member)>::Class& record) {
  auto value = Reader(reader);
  if (!value.ok()) return json_failed<void>(std::move(value).error());
  record.*Member = std::move(value).value();
  return {};
}

// One row of a table: the field's name and its member, read by the reader of the member's
// type unless another is given. A std::optional member is optional; `optional` marks any
// other member that may be absent.
template <auto Member, auto Reader = JsonReadOf<typename MemberOf<decltype(Member)>::Type>::read>
constexpr JsonField<typename MemberOf<decltype(Member)>::Class> json_field(std::string_view name,
                                                                           bool optional = false) {
  using Type = typename MemberOf<decltype(Member)>::Type;
  return {name, read_json_member<Member, Reader>, optional || kIsJsonOptional<Type>};
}

// json_field as a class: a function template cannot be a template argument of field_table.
template <auto Member>
struct JsonFieldOf {
  static constexpr auto field = json_field<Member>;
};

namespace json_detail {

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

template <typename R>
std::size_t field_named(const JsonRecordLayout<R>& layout, std::string_view key) {
  for (std::size_t field = 0; field < layout.fields.size(); ++field) {
    if (layout.fields[field].name == key) return field;
  }
  return kNoField;
}

// The failures the record engine raises itself carry no position until the record has
// closed (see read_json_record).
JsonError unplaced_error(std::string text);

template <typename R>
JsonResult<void> check_fields_given(const JsonRecordLayout<R>& layout, std::uint64_t seen) {
  for (std::size_t field = 0; field < layout.fields.size(); ++field) {
    const bool given = (seen >> field) & 1;
    if (!given && !layout.fields[field].optional) {
      return fail(unplaced_error(missing_field_text(layout.fields[field].name)));
    }
  }
  return {};
}

// Keys in any order; a repeated field fails before its colon, an unknown key has its value
// skipped, and the first required field never given fails once the keys have ended.
template <typename R>
JsonResult<void> read_object_fields(JsonReader& reader, const JsonRecordLayout<R>& layout,
                                    R& record) {
  assert(layout.fields.size() <= 64);
  std::uint64_t seen = 0;
  for (bool first = true;; first = false) {
    TRY_ASSIGN(const bool more, reader.next_key(first));
    if (!more) break;
    TRY_ASSIGN(const std::string_view key, reader.read_string());
    const std::size_t field = field_named(layout, key);
    if (field != kNoField && ((seen >> field) & 1)) {
      return fail(unplaced_error(duplicate_field_text(layout.fields[field].name)));
    }
    TRY(reader.expect_colon());
    if (field == kNoField) {
      TRY(reader.skip_value());
      continue;
    }
    JsonResult<void> read = layout.fields[field].read(reader, record);
    if (!read.ok()) return read;
    seen |= std::uint64_t{1} << field;
  }
  return check_fields_given(layout, seen);
}

// Exactly the fields in declaration order; too few fail with the invalid length, a further
// element fails in the closing check.
template <typename R>
JsonResult<void> read_array_fields(JsonReader& reader, const JsonRecordLayout<R>& layout,
                                   R& record) {
  const std::size_t count = layout.fields.size();
  for (std::size_t field = 0; field < count; ++field) {
    TRY_ASSIGN(const bool more, reader.next_element(field == 0));
    if (!more) {
      return fail(
          unplaced_error(invalid_length_text(field, record_length_text(layout.expected, count))));
    }
    JsonResult<void> read = layout.fields[field].read(reader, record);
    if (!read.ok()) return read;
  }
  return {};
}

}  // namespace json_detail

// Reads one record by its table, in the object or the array form; any other value is refused
// quoting the layout's expected text. The bracket takes a level of the nesting budget. The
// closing check runs also after the fields have failed, so that an error without a position
// (missing, duplicate, invalid length, or one passed up without a position) gets the
// position of the last byte read by then: the closing brace or bracket, or the closing quote
// of a repeated key and any whitespace after it.
template <typename R>
JsonResult<R> read_json_record(JsonReader& reader, const JsonRecordLayout<R>& layout) {
  static_assert(std::is_default_constructible_v<R>);
  const int opening = reader.peek_token();
  if (opening != '[' && (opening != '{' || !layout.accepts_object)) {
    return json_failed<R>(reader.refuse_value(layout.expected));
  }
  JsonResult<void> entered = reader.enter_level();
  if (!entered.ok()) return json_failed<R>(std::move(entered).error());
  reader.advance();
  R record{};
  const bool object_form = opening == '{';
  JsonResult<void> fields = object_form ? json_detail::read_object_fields(reader, layout, record)
                                        : json_detail::read_array_fields(reader, layout, record);
  JsonResult<void> closed = object_form ? reader.close_object() : reader.close_array();
  reader.leave_level();
  if (!fields.ok()) return json_failed<R>(reader.placed(std::move(fields).error()));
  if (!closed.ok()) return json_failed<R>(std::move(closed).error());
  return record;
}

}  // namespace velmoran
