/*
 * Gives the MessagePack reader of each Value kind's payload, the part after the variant
 * identifier. Each kind has a specialization of MsgpackPayload whose static read names its reader.
 * These are shared number and text readers, the record readers of
 * msgpack_value_records_internal.h, catalog, geometry, blob and array readers, and two defined
 * here, for None and BigDecimal. ValuePayloadTable assembles them by kind into kReaders, the table
 * that msgpack_value_payload_readers returns.
 */
#include "common/data_type/msgpack/msgpack_value_payloads.h"

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_read_of.h"
#include "common/codec/msgpack_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/json_value.h"
#include "common/data_type/msgpack/msgpack_array_blob.h"
#include "common/data_type/msgpack/msgpack_geometry.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/msgpack/msgpack_value_records_internal.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_payload_table.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/messages.h"

namespace velmoran {
namespace {

// None's payload must be the unit payload of the entry form. The Value test shows nil accepted
// after the None key and 0x00 refused as an unexpected marker; the empty monostate is all a None
// value carries.
MpResult<std::monostate> read_none_payload(MsgpackInput& input) {
  TRY(read_unit_payload(input, VariantForm::Entry));
  return std::monostate{};
}

// A Json payload is a text holding one whole JSON document, parsed by the one JSON reader.
constexpr MpResult<JsonValue> (*read_json_value)(MsgpackInput&) = parse_json_value;

// ---- BigDecimal: a decimal text, any integer exactly, or a float's exact binary value.

constexpr std::string_view kDecimalExpected = "a number or formatted decimal string";

// Integers keep their exact value as the unscaled part, and the rest of the BigDecimalValue stays
// default-built, so the integer 7 reads as 7. A float goes through big_decimal_from_double; where
// that gives nothing, as for NaN, the failure is invalid value. Any other scalar kind, such as nil
// or a boolean, is the wrong type.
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
      if (!exact) {
        return fail(MessagePackError::invalid_value(scalar_found_text(scalar), kDecimalExpected));
      }
      value.decimal = std::move(*exact);
      return value;
    }
    default:
      return fail(MessagePackError::invalid_type(scalar_found_text(scalar), kDecimalExpected));
  }
}

// The marker chooses the route: scalars go to decimal_from_scalar, a str is parsed as decimal
// text, and any other marker, a bin included, is rejected as the wrong type. The text "1.50" keeps
// its two places and reads back as 1.50.
MpResult<BigDecimalValue> read_big_decimal_value(MsgpackInput& input) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.is_scalar()) {
    TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
    return decimal_from_scalar(scalar);
  }
  if (marker.kind() != MarkerClass::Str)
    return fail(reject_marker(input, marker, kDecimalExpected));
  // read_text takes the marker itself, so the one already taken is put back before the whole str,
  // head and bytes, is read.
  input.put_back(marker);
  TRY_ASSIGN(const std::string_view text, read_text(input));
  Result<BigDecimal, std::string> parsed = parse_big_decimal(text);
  // parse_big_decimal's own message becomes the text of the invalid failure.
  if (!parsed.ok()) return fail(MessagePackError::invalid(std::move(parsed).error()));
  return BigDecimalValue{std::move(parsed).value()};
}

// The reader of each kind's payload, keyed by kind: a kind of value_kinds.def without its
// line here fails to compile, and a reader must yield exactly the kind's payload type.
template <ValueKind K>
struct MsgpackPayload;

// The reader arrives as variadic arguments, so a reader named with commas inside template
// arguments still reaches the initializer whole; `auto` keeps the function pointer's exact type.
#define VELMORAN_MSGPACK_PAYLOAD(kind, ...)   \
  template <>                                 \
  struct MsgpackPayload<ValueKind::kind> {    \
    static constexpr auto read = __VA_ARGS__; \
  };
// The lines follow the kind order, None at index 0 to BigDecimal at 36. String and Text share
// read_owned_text, and the four time kinds all read a signed 64-bit number. read_number<float>
// also takes an integer, as Float(2.0) from the byte 02 in the Value test shows.
VELMORAN_MSGPACK_PAYLOAD(None, read_none_payload)
VELMORAN_MSGPACK_PAYLOAD(Byte, read_number<std::uint8_t>)
VELMORAN_MSGPACK_PAYLOAD(Boolean, read_number<bool>)
VELMORAN_MSGPACK_PAYLOAD(Int64, read_number<std::int64_t>)
VELMORAN_MSGPACK_PAYLOAD(Int32, read_number<std::int32_t>)
VELMORAN_MSGPACK_PAYLOAD(UInt64, read_number<std::uint64_t>)
VELMORAN_MSGPACK_PAYLOAD(UInt32, read_number<std::uint32_t>)
VELMORAN_MSGPACK_PAYLOAD(Float, read_number<float>)
VELMORAN_MSGPACK_PAYLOAD(Double, read_number<double>)
VELMORAN_MSGPACK_PAYLOAD(String, read_owned_text)
VELMORAN_MSGPACK_PAYLOAD(Vector, deserialize_value_list_mp)
VELMORAN_MSGPACK_PAYLOAD(VertexKey, MsgpackReadOf<VertexKey>::read)
VELMORAN_MSGPACK_PAYLOAD(Vertex, MsgpackReadOf<Vertex>::read)
VELMORAN_MSGPACK_PAYLOAD(EdgeKey, MsgpackReadOf<EdgeKey>::read)
VELMORAN_MSGPACK_PAYLOAD(Edge, MsgpackReadOf<Edge>::read)
VELMORAN_MSGPACK_PAYLOAD(Path, MsgpackReadOf<Path>::read)
VELMORAN_MSGPACK_PAYLOAD(PathWithProperty, MsgpackReadOf<PathWithProperty>::read)
VELMORAN_MSGPACK_PAYLOAD(Text, read_owned_text)
VELMORAN_MSGPACK_PAYLOAD(Uuid, deserialize_uuid_value_mp)
VELMORAN_MSGPACK_PAYLOAD(Blob, deserialize_blob_value_mp)
VELMORAN_MSGPACK_PAYLOAD(Timestamp, read_number<std::int64_t>)
VELMORAN_MSGPACK_PAYLOAD(Binary, deserialize_byte_list_mp)
VELMORAN_MSGPACK_PAYLOAD(Date, read_number<std::int64_t>)
VELMORAN_MSGPACK_PAYLOAD(Time, read_number<std::int64_t>)
VELMORAN_MSGPACK_PAYLOAD(DateTime, read_number<std::int64_t>)
VELMORAN_MSGPACK_PAYLOAD(Json, read_json_value)
VELMORAN_MSGPACK_PAYLOAD(Geometry, deserialize_geometry_value_mp)
VELMORAN_MSGPACK_PAYLOAD(ArrayF32, MsgpackReadOf<ArrayValue<float>>::read)
VELMORAN_MSGPACK_PAYLOAD(ArrayInt32, MsgpackReadOf<ArrayValue<std::int32_t>>::read)
VELMORAN_MSGPACK_PAYLOAD(ArrayInt64, MsgpackReadOf<ArrayValue<std::int64_t>>::read)
VELMORAN_MSGPACK_PAYLOAD(ArrayString, deserialize_string_array_value_mp)
VELMORAN_MSGPACK_PAYLOAD(GraphSchema, deserialize_catalog_mp<GraphMsg>)
VELMORAN_MSGPACK_PAYLOAD(VertexSchema, deserialize_catalog_mp<VertexSchemaMsg>)
VELMORAN_MSGPACK_PAYLOAD(EdgeSchema, deserialize_catalog_mp<EdgeSchemaMsg>)
VELMORAN_MSGPACK_PAYLOAD(IndexSchema, deserialize_catalog_mp<IndexSchemaMsg>)
VELMORAN_MSGPACK_PAYLOAD(VertexTypePair, deserialize_catalog_mp<VertexTypePairMsg>)
VELMORAN_MSGPACK_PAYLOAD(BigDecimal, read_big_decimal_value)
#undef VELMORAN_MSGPACK_PAYLOAD

}  // namespace

// The fixed extent makes the span's length kValueKindCount at compile time, so it is indexed by a
// kind's number.
std::span<const MsgpackPayloadReader, kValueKindCount> msgpack_value_payload_readers() {
  return ValuePayloadTable<MsgpackFormat, MsgpackPayload>::kReaders;
}

}  // namespace velmoran
