/*
 * Decodes Value and ValueType from MessagePack. deserialize_value_mp reads a variant head against
 * value_kind_names. For a kind sent with an entry payload, it calls the reader at that kind's
 * position in kPayloadReaders, which payload_of wraps into a Value. None, and heads without a
 * payload, go to read_none_or_refuse. ValueType is decoded the same way, with Vector recursing for
 * its element type inside an entered variant chain. The helpers at the end map names and indexes
 * through the same name tables the decoders use.
 */
#include "common/data_type/msgpack_value.h"

#include <fmt/format.h>

#include <array>

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/json_value.h"
#include "common/data_type/msgpack_array_blob.h"
#include "common/data_type/msgpack_geometry.h"
#include "common/data_type/msgpack_graph_element.h"
#include "common/data_type/uuid_value.h"
#include "common/proto/messages_common.h"

namespace velmoran {

namespace {

// ---- Value payloads: one small reader per kind, so that the recursion through nested
// values keeps short frames.

using PayloadReader = MpResult<Value> (*)(MsgpackInput&);

template <ValueKind K, auto Reader>
MpResult<Value> payload_of(MsgpackInput& input) {
  auto payload = Reader(input);
  if (!payload.ok()) return failed<Value>(std::move(payload).error());
  // Builds a Value of kind K from the reader's result; for example, payload_of<ValueKind::String,
  // read_owned_text> turns the text "abc" into Value::make<ValueKind::String>("abc").
  return Value::make<K>(std::move(payload).value());
}

template <ValueKind K>
MpResult<Value> number_payload(MsgpackInput& input) {
  // Numeric kinds share one shape: read_number instantiated with the kind's own payload type,
  // wrapped as kind K.
  return payload_of<K, read_number<ValuePayloadType<K>>>(input);
}

// A Json payload is a text holding one whole JSON document; a text that is no JSON fails
// the decode with the JSON reader's message.
MpResult<JsonValue> read_json_value(MsgpackInput& input) {
  // read_text gives a view into the input, which is used only until parse_json_text returns.
  TRY_ASSIGN(const std::string_view text, read_text(input));
  Result<JsonValue, std::string> parsed = parse_json_text(text);
  // The JSON parser's message is passed through as the decode error.
  if (!parsed.ok()) return fail(MessagePackError::invalid(std::move(parsed).error()));
  return std::move(parsed).value();
}

// The catalog messages of the schema kinds have no MessagePack reader in this client yet.
MpResult<Value> unsupported_schema_payload(MsgpackInput&) {
  // Every kind mapped to this reader in kPayloadReaders fails the whole decode, even when its
  // payload is well formed.
  return fail(MessagePackError::invalid("catalog messages in values are not supported yet"));
}

// Declared ahead because kPayloadReaders names it before its definition below.
MpResult<BigDecimalValue> read_big_decimal_value(MsgpackInput& input);

// Indexed by ValueKind, so entry i must read the payload of the kind at position i of
// value_kind_names. Slot 0 is never called, because deserialize_value_mp sends index 0 to
// read_none_or_refuse.
constexpr std::array<PayloadReader, kValueKindCount> kPayloadReaders = {
    nullptr,  // None has no payload
    number_payload<ValueKind::Byte>,
    number_payload<ValueKind::Boolean>,
    number_payload<ValueKind::Int64>,
    number_payload<ValueKind::Int32>,
    number_payload<ValueKind::UInt64>,
    number_payload<ValueKind::UInt32>,
    number_payload<ValueKind::Float>,
    number_payload<ValueKind::Double>,
    payload_of<ValueKind::String, read_owned_text>,
    payload_of<ValueKind::Vector, deserialize_value_list_mp>,
    payload_of<ValueKind::VertexKey, deserialize_vertex_key_mp>,
    payload_of<ValueKind::Vertex, deserialize_vertex_mp>,
    payload_of<ValueKind::EdgeKey, deserialize_edge_key_mp>,
    payload_of<ValueKind::Edge, deserialize_edge_mp>,
    payload_of<ValueKind::Path, deserialize_path_mp>,
    payload_of<ValueKind::PathWithProperty, deserialize_path_with_property_mp>,
    payload_of<ValueKind::Text, read_owned_text>,
    payload_of<ValueKind::Uuid, deserialize_uuid_value_mp>,
    payload_of<ValueKind::Blob, deserialize_blob_value_mp>,
    number_payload<ValueKind::Timestamp>,
    payload_of<ValueKind::Binary, deserialize_byte_list_mp>,
    number_payload<ValueKind::Date>,
    number_payload<ValueKind::Time>,
    number_payload<ValueKind::DateTime>,
    payload_of<ValueKind::Json, read_json_value>,
    payload_of<ValueKind::Geometry, deserialize_geometry_value_mp>,
    payload_of<ValueKind::ArrayF32, deserialize_array_value_mp<float>>,
    payload_of<ValueKind::ArrayInt32, deserialize_array_value_mp<std::int32_t>>,
    payload_of<ValueKind::ArrayInt64, deserialize_array_value_mp<std::int64_t>>,
    payload_of<ValueKind::ArrayString, deserialize_string_array_value_mp>,
    unsupported_schema_payload,
    unsupported_schema_payload,
    unsupported_schema_payload,
    unsupported_schema_payload,
    unsupported_schema_payload,
    payload_of<ValueKind::BigDecimal, read_big_decimal_value>,
};

// ---- BigDecimal: a decimal text, any integer exactly, or a float's exact binary value.

constexpr std::string_view kDecimalExpected = "a number or formatted decimal string";

// Integers become the unscaled digits directly; for example, unsigned 42 sets unscaled to 42 and
// leaves the rest of BigDecimalValue at its defaults.
MpResult<BigDecimalValue> decimal_from_scalar(const Scalar& scalar) {
  BigDecimalValue value;
  switch (scalar.kind) {
    case Scalar::Kind::Unsigned:
      value.decimal.unscaled = scalar.unsigned_value;
      return value;
    case Scalar::Kind::Signed:
      value.decimal.unscaled = scalar.signed_value;
      return value;
    case Scalar::Kind::Float: {
      std::optional<BigDecimal> exact = big_decimal_from_double(scalar.float_value);
      // big_decimal_from_double gave no value for this float, so the decode fails as an invalid
      // value.
      if (!exact) {
        return fail(MessagePackError::invalid_value(scalar_found_text(scalar), kDecimalExpected));
      }
      value.decimal = std::move(*exact);
      return value;
    }
    default:
      // Any other scalar kind is the wrong type for a decimal.
      return fail(MessagePackError::invalid_type(scalar_found_text(scalar), kDecimalExpected));
  }
}

MpResult<BigDecimalValue> read_big_decimal_value(MsgpackInput& input) {
  // The marker is taken first to choose the form: a scalar is read from the marker, a text needs
  // it put back, and anything else is refused.
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.is_scalar()) {
    TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
    return decimal_from_scalar(scalar);
  }
  if (marker.kind() != MarkerClass::Str)
    return fail(reject_marker(input, marker, kDecimalExpected));
  // Putting the marker back lets read_text read the string header itself from the start.
  input.put_back(marker);
  TRY_ASSIGN(const std::string_view text, read_text(input));
  Result<BigDecimal, std::string> parsed = parse_big_decimal(text);
  // The decimal parser's own message becomes the decode error.
  if (!parsed.ok()) return fail(MessagePackError::invalid(std::move(parsed).error()));
  return BigDecimalValue{std::move(parsed).value()};
}

// ---- ValueType payloads.

struct BigDecimalNumbers {
  // The two positional numbers of ValueType::BigDecimal, passed in this order to
  // ValueType::big_decimal. first is read as unsigned 0 to 255, second as signed -128 to 127.
  std::uint8_t first = 0;
  std::int8_t second = 0;
};

const FieldSpec<BigDecimalNumbers> kBigDecimalNumberFields[] = {
    {"0", read_member<&BigDecimalNumbers::first, read_number<std::uint8_t>>,
     take_byte_member<&BigDecimalNumbers::first>},
    {"1", read_member<&BigDecimalNumbers::second, read_number<std::int8_t>>,
     take_byte_member<&BigDecimalNumbers::second>},
};
// accepts_map is false, so only the positional form of this tuple variant is read.
const RecordSpec<BigDecimalNumbers> kBigDecimalNumbers{
    "tuple variant ValueType::BigDecimal", kBigDecimalNumberFields, /*accepts_map=*/false};

// The element type of a vector: chains of vectors recurse through here, so this frame holds
// nothing else.
MpResult<ValueType> read_vector_element_type(MsgpackInput& input, VariantForm form) {
  // A vector's element type is accepted only as a newtype variant.
  TRY(require_entry_form(form, "newtype variant"));
  // Each nested Vector enters the chain once before recursing, so Vector(Vector(Int64)) enters
  // twice. A failure here returns before any deeper recursion.
  TRY(input.enter_variant_chain());
  TRY_ASSIGN(ValueType element, deserialize_value_type_mp(input));
  // Left only after the element type is decoded, so the chain count tracks the current depth.
  input.leave_variant_chain();
  return ValueType::vector(std::move(element));
}

// noinline keeps this switch's locals out of deserialize_value_type_mp's frame, which recurs once
// per nested Vector.
[[gnu::noinline]] MpResult<ValueType> read_other_value_type(MsgpackInput& input, ValueTypeKind kind,
                                                            VariantForm form) {
  switch (kind) {
    case ValueTypeKind::Geometry: {
      TRY(require_entry_form(form, "newtype variant"));
      // A Geometry type carries one uint16 as its newtype payload.
      TRY_ASSIGN(const std::uint16_t number, read_number<std::uint16_t>(input));
      return ValueType::geometry(number);
    }
    case ValueTypeKind::BigDecimal: {
      TRY(require_entry_form(form, "tuple variant"));
      TRY_ASSIGN(const BigDecimalNumbers numbers, read_record(input, kBigDecimalNumbers));
      return ValueType::big_decimal(numbers.first, numbers.second);
    }
    default: {
      // Every remaining kind is a unit variant, so a payload sent with it fails here.
      TRY(read_unit_payload(input, form));
      return ValueType(kind);
    }
  }
}

// None, or a variant that needs a payload met without one.
[[gnu::noinline]] MpResult<Value> read_none_or_refuse(MsgpackInput& input, VariantHead head) {
  if (head.index == 0) {
    // None is a unit variant, so a payload sent with it fails.
    TRY(read_unit_payload(input, head.form));
  } else {
    // Reached only with a non-Entry form, because deserialize_value_mp sends entry heads with a
    // nonzero index to the table, so this check reports the missing newtype payload.
    TRY(require_entry_form(head.form, "newtype variant"));
  }
  // Value{} is the None value.
  return Value{};
}

}  // namespace

// Nested values recurse through here, so the frame holds the head alone.
MpResult<Value> deserialize_value_mp(MsgpackInput& input) {
  MpResult<VariantHead> head = read_variant_head(input, value_kind_names());
  if (!head.ok()) return failed<Value>(std::move(head).error());
  // Only an entry-form head for a kind other than None has a payload to read.
  if (head->index != 0 && head->form == VariantForm::Entry) {
    return kPayloadReaders[head->index](input);
  }
  return read_none_or_refuse(input, *head);
}

MpResult<std::vector<Value>> deserialize_value_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<Value>(input, deserialize_value_mp, "enum Value");
}

MpResult<ValueType> deserialize_value_type_mp(MsgpackInput& input) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, value_type_serialized_names()));
  // The cast relies on value_type_serialized_names keeping ValueTypeKind's order.
  const auto kind = static_cast<ValueTypeKind>(head.index);
  if (kind == ValueTypeKind::Vector) return read_vector_element_type(input, head.form);
  return read_other_value_type(input, kind, head.form);
}

MpResult<std::vector<ValueType>> deserialize_value_type_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<ValueType>(input, deserialize_value_type_mp, "enum ValueType");
}

// Unlike decode_data_set, failure is silent: an undecodable list yields no column types at all.
std::vector<ValueType> decode_column_value_types(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<std::vector<ValueType>> types = deserialize_value_type_list_mp(input);
  if (!types.ok()) return {};
  return std::move(types).value();
}

namespace {

template <typename Kind>
MpResult<Kind> variant_by_name(std::string_view name, std::span<const std::string_view> names) {
  // A linear scan of the name table in which the first match wins.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Kind>(i);
  }
  return fail(MessagePackError::unknown_variant(name, names));
}

template <typename Kind>
MpResult<Kind> variant_by_index(std::uint64_t index, std::span<const std::string_view> names) {
  // With 3 names, index 2 maps to the third kind, while index 3 fails with "integer `3`" against
  // the text for 3 variants.
  if (index < names.size()) return static_cast<Kind>(index);
  return fail(MessagePackError::invalid_value(fmt::format("integer `{}`", index),
                                              variant_index_text(names.size())));
}

}  // namespace

// Names map through value_kind_names, the same table deserialize_value_mp reads, so both agree on
// kind positions.
MpResult<ValueKind> match_value_variant(std::string_view name) {
  return variant_by_name<ValueKind>(name, value_kind_names());
}

MpResult<ValueKind> value_variant_from_index(std::uint64_t index) {
  return variant_by_index<ValueKind>(index, value_kind_names());
}

// Uses value_type_serialized_names, the table deserialize_value_type_mp reads, so positions match
// the ValueTypeKind cast there.
MpResult<ValueTypeKind> match_value_type_variant(std::string_view name) {
  return variant_by_name<ValueTypeKind>(name, value_type_serialized_names());
}

MpResult<ValueTypeKind> value_type_variant_from_index(std::uint64_t index) {
  return variant_by_index<ValueTypeKind>(index, value_type_serialized_names());
}

}  // namespace velmoran
