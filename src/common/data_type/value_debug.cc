// The structural debug forms of values, written through the same DebugWriter as the message
// debug forms (plain, on one line).
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry_geojson.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_debug_internal.h"
#include "common/data_type/value_records.h"
#include "common/data_type/value_text.h"
#include "common/proto/debug_writer.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages.h"

namespace velmoran {
namespace {

// Declared ahead because write_item for a Value, and the vector and record templates, call back
// into write_value when values nest.
void write_value(DebugWriter& writer, const Value& value);

// The items of the payloads, each by its type; the records and wrappers of the value model
// by their field lists (value_records.h), so that a field's name is written once.
void write_item(DebugWriter& writer, std::uint8_t value) { writer.number(std::uint64_t{value}); }
// Narrower integers are widened to the 64-bit type of the same signedness before writer.number.
void write_item(DebugWriter& writer, std::int32_t value) { writer.number(std::int64_t{value}); }
void write_item(DebugWriter& writer, std::int64_t value) { writer.number(value); }
void write_item(DebugWriter& writer, std::uint32_t value) { writer.number(std::uint64_t{value}); }
void write_item(DebugWriter& writer, std::uint64_t value) { writer.number(value); }
void write_item(DebugWriter& writer, bool value) { writer.boolean(value); }
void write_item(DebugWriter& writer, float value) { writer.float32(value); }
void write_item(DebugWriter& writer, double value) { writer.float64(value); }
void write_item(DebugWriter& writer, const std::string& value) { writer.text(value); }
void write_item(DebugWriter& writer, const Value& value) { write_value(writer, value); }
// These declarations come before the template definitions, so a record or vector member of any of
// these types finds its overload.
void write_item(DebugWriter& writer, const InlineBlobValue& blob);
void write_item(DebugWriter& writer, const StringArrayValue& array);
template <typename T>
void write_item(DebugWriter& writer, const std::vector<T>& elements);
template <ValueRecordType R>
void write_item(DebugWriter& writer, const R& record);
template <ValueWrapperType W>
void write_item(DebugWriter& writer, const W& wrapper);

// The record's own name: its expected text less «struct » or «tuple struct ».
constexpr std::string_view record_name(std::string_view expected) {
  // For "tuple struct Name" the last space comes just before "Name", so the result is "Name". With
  // no space, npos + 1 wraps to 0 and the whole text is returned.
  return expected.substr(expected.rfind(' ') + 1);
}

template <typename T>
void write_item(DebugWriter& writer, const std::vector<T>& elements) {
  // element() is called before every element, including the first, and an empty vector writes only
  // the list's open and close.
  writer.begin_list();
  for (const T& element : elements) {
    writer.element();
    write_item(writer, element);
  }
  writer.end_list();
}

// «Name { field: item, ... }».
template <ValueRecordType R>
void write_item(DebugWriter& writer, const R& record) {
  // Only keyed records compile here. Wrappers take the overload below.
  static_assert(ValueRecord<R>::form == RecordForm::Keyed);
  writer.begin_record(record_name(ValueRecord<R>::expected));
  // std::apply expands the field descriptors, and the comma fold writes each name and then its
  // member in the order of the fields tuple.
  std::apply(
      [&](const auto&... field) {
        ((writer.field(field.name), write_item(writer, record.*field.member)), ...);
      },
      ValueRecord<R>::fields);
  writer.end_record();
}

// «Name(member)».
template <ValueWrapperType W>
void write_item(DebugWriter& writer, const W& wrapper) {
  writer.begin_tuple(record_name(ValueWrapper<W>::expected));
  write_item(writer, wrapper.*ValueWrapper<W>::member);
  writer.end_tuple();
}

// The tuple structs that the readers take apart by hand, having no list of their own.
void write_item(DebugWriter& writer, const InlineBlobValue& blob) {
  writer.begin_tuple("InlineBlobValue");
  write_item(writer, blob.bytes);
  writer.end_tuple();
}

void write_item(DebugWriter& writer, const StringArrayValue& array) {
  writer.begin_tuple("StringArrayValue");
  write_item(writer, array.values);
  writer.end_tuple();
}

// «Variant(payload)».
void write_blob(DebugWriter& writer, const BlobValue& blob) {
  // The name table is indexed by variant index, so its order must follow the order of the
  // BlobValue alternatives.
  writer.begin_tuple(kBlobVariantNames[blob.blob.index()]);
  // visit picks the write_item overload that matches the held alternative.
  std::visit([&writer](const auto& payload) { write_item(writer, payload); }, blob.blob);
  writer.end_tuple();
}

// «Name(text)» for the payloads whose debug form is a text of their own.
void write_wrapped(DebugWriter& writer, std::string_view name, std::string_view text) {
  writer.begin_tuple(name);
  // The payload's own text goes through word, not text as the string kinds use.
  writer.word(text);
  writer.end_tuple();
}

// The payloads written as texts of their own; apart, so that the frames of the recursion
// through nested values hold no strings.
[[gnu::noinline]] void write_text_payload(DebugWriter& writer, const Value& value) {
  // The string lives only in this non-inlined frame. The default case writes nothing, and
  // write_payload only sends Uuid, Geometry and BigDecimal here.
  std::string text;
  std::string_view name;
  switch (value.kind()) {
    case ValueKind::Uuid:
      name = "UuidValue";
      append_uuid_text(text, value.get<ValueKind::Uuid>().uuid);
      break;
    case ValueKind::Geometry:
      name = "GeometryValue";
      append_geometry_geojson(text, value.get<ValueKind::Geometry>().geometry);
      break;
    case ValueKind::BigDecimal:
      name = "BigDecimalValue";
      append_big_decimal_text(text, value.get<ValueKind::BigDecimal>().decimal);
      break;
    default:
      return;
  }
  write_wrapped(writer, name, text);
}

// The catalog records, in the message debug form.
template <ValueKind K>
[[gnu::noinline]] void write_message_payload(DebugWriter& writer, const Value& value) {
  // The message debug text is built non-pretty, on one line, and written as a single word.
  writer.word(message_debug(value.get<K>(), /*pretty=*/false));
}

void write_payload(DebugWriter& writer, const Value& value) {
  // write_value returns before reaching here for None, so the None case only keeps the switch
  // complete.
  switch (value.kind()) {
    case ValueKind::None:
      return;
    case ValueKind::Byte:
      return write_item(writer, value.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      return write_item(writer, value.get<ValueKind::Boolean>());
    case ValueKind::Int64:
      return write_item(writer, value.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return write_item(writer, value.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return write_item(writer, value.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return write_item(writer, value.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return write_item(writer, value.get<ValueKind::Float>());
    case ValueKind::Double:
      return write_item(writer, value.get<ValueKind::Double>());
    case ValueKind::String:
      return write_item(writer, value.get<ValueKind::String>());
    case ValueKind::Text:
      return write_item(writer, value.get<ValueKind::Text>());
    case ValueKind::Vector:
      return write_item(writer, value.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return write_item(writer, value.get<ValueKind::VertexKey>());
    case ValueKind::Vertex:
      return write_item(writer, value.get<ValueKind::Vertex>());
    case ValueKind::EdgeKey:
      return write_item(writer, value.get<ValueKind::EdgeKey>());
    case ValueKind::Edge:
      return write_item(writer, value.get<ValueKind::Edge>());
    case ValueKind::Path:
      return write_item(writer, value.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return write_item(writer, value.get<ValueKind::PathWithProperty>());
    case ValueKind::Blob:
      return write_blob(writer, value.get<ValueKind::Blob>());
    case ValueKind::Timestamp:
      return write_item(writer, value.get<ValueKind::Timestamp>());
    case ValueKind::Binary:
      return write_item(writer, value.get<ValueKind::Binary>());
    case ValueKind::Date:
      return write_item(writer, value.get<ValueKind::Date>());
    case ValueKind::Time:
      return write_item(writer, value.get<ValueKind::Time>());
    case ValueKind::DateTime:
      return write_item(writer, value.get<ValueKind::DateTime>());
    case ValueKind::Json:
      // The JSON document is written from its stored text through write_wrapped.
      return write_wrapped(writer, "JsonValue", value.get<ValueKind::Json>().text);
    case ValueKind::Uuid:
    case ValueKind::Geometry:
    case ValueKind::BigDecimal:
      return write_text_payload(writer, value);
    case ValueKind::ArrayF32:
      return write_item(writer, value.get<ValueKind::ArrayF32>());
    case ValueKind::ArrayInt32:
      return write_item(writer, value.get<ValueKind::ArrayInt32>());
    case ValueKind::ArrayInt64:
      return write_item(writer, value.get<ValueKind::ArrayInt64>());
    case ValueKind::ArrayString:
      return write_item(writer, value.get<ValueKind::ArrayString>());
    case ValueKind::GraphSchema:
      return write_message_payload<ValueKind::GraphSchema>(writer, value);
    case ValueKind::VertexSchema:
      return write_message_payload<ValueKind::VertexSchema>(writer, value);
    case ValueKind::EdgeSchema:
      return write_message_payload<ValueKind::EdgeSchema>(writer, value);
    case ValueKind::IndexSchema:
      return write_message_payload<ValueKind::IndexSchema>(writer, value);
    case ValueKind::VertexTypePair:
      return write_message_payload<ValueKind::VertexTypePair>(writer, value);
  }
}

// «Kind(payload)»; the bare name for None.
void write_value(DebugWriter& writer, const Value& value) {
  // None is written as its bare name with no parentheses, because it has no payload.
  if (value.is<ValueKind::None>()) return writer.word(value_kind_name(value.kind()));
  writer.begin_tuple(value_kind_name(value.kind()));
  write_payload(writer, value);
  writer.end_tuple();
}

// Vector writes its element type recursively, giving an empty tuple when the element is null.
// BigDecimal writes its two numbers with element() between them, the first unsigned and the second
// signed. Geometry writes one number, and every other kind is a bare word.
void write_value_type(DebugWriter& writer, const ValueType& type) {
  const std::string_view name = value_type_kind_name(type.kind());
  switch (type.kind()) {
    case ValueTypeKind::Vector:
      writer.begin_tuple(name);
      if (type.element() != nullptr) write_value_type(writer, *type.element());
      writer.end_tuple();
      return;
    case ValueTypeKind::BigDecimal:
      writer.begin_tuple(name);
      writer.number(std::uint64_t{type.big_decimal_first()});
      writer.element();
      writer.number(std::int64_t{type.big_decimal_second()});
      writer.end_tuple();
      return;
    case ValueTypeKind::Geometry:
      writer.begin_tuple(name);
      writer.number(std::uint64_t{type.geometry_number()});
      writer.end_tuple();
      return;
    default:
      writer.word(name);
      return;
  }
}

template <typename T>
void append_list(std::string& out, const std::vector<T>& elements) {
  // Each entry point builds a non-pretty DebugWriter over out, appending after whatever out
  // already holds.
  DebugWriter writer(out, /*pretty=*/false);
  write_item(writer, elements);
}

}  // namespace

void append_debug_list(std::string& out, const std::vector<float>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int32_t>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int64_t>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::string>& elements) {
  append_list(out, elements);
}

void append_debug_blob(std::string& out, const BlobValue& blob) {
  DebugWriter writer(out, /*pretty=*/false);
  write_blob(writer, blob);
}

void append_debug_value(std::string& out, const Value& value) {
  DebugWriter writer(out, /*pretty=*/false);
  write_value(writer, value);
}

// Starts from an empty string, so the result is just this value's debug form.
std::string debug_value(const Value& value) {
  std::string out;
  append_debug_value(out, value);
  return out;
}

void append_debug_value_type(std::string& out, const ValueType& type) {
  DebugWriter writer(out, /*pretty=*/false);
  write_value_type(writer, type);
}

std::string debug_value_type(const ValueType& type) {
  std::string out;
  append_debug_value_type(out, type);
  return out;
}

}  // namespace velmoran
