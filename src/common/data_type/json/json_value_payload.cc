// The payload readers of the value kinds from JSON: what follows the variant name and its
// colon in the one-member object of a Value. One line per kind, keyed by kind; the table is
// generated from value_kinds.def.
#include <cstddef>
#include <variant>

#include "common/codec/json_list.h"
#include "common/codec/json_record.h"
#include "common/data_type/json/json_array_blob.h"
#include "common/data_type/json/json_geometry.h"
#include "common/data_type/json/json_text_payload.h"
#include "common/data_type/json/json_value_reader.h"
#include "common/data_type/json/json_value_records_internal.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_payload_table.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/messages.h"

namespace velmoran {

namespace {

// None carries the literal null; anything else is refused as no "unit".
JsonResult<std::monostate> read_none_payload(JsonReader& reader) {
  TRY_ASSIGN(const bool null, read_json_null_ahead(reader));
  if (!null) return fail(reader.refuse_value("unit"));
  return std::monostate{};
}

JsonResult<std::vector<Value>> read_value_list(JsonReader& reader) {
  return read_json_list<Value, deserialize_value_json>(reader);
}

// A Json payload is a string holding one whole JSON document.
constexpr JsonResult<JsonValue> (*read_json_document)(JsonReader&) = parse_json_value;

// The reader of each kind's payload, keyed by kind: a kind of value_kinds.def without its
// line here fails to compile, and a reader must yield exactly the kind's payload type.
template <ValueKind K>
struct JsonPayload;

#define VELMORAN_JSON_PAYLOAD(kind, ...)      \
  template <>                                 \
  struct JsonPayload<ValueKind::kind> {       \
    static constexpr auto read = __VA_ARGS__; \
  };
VELMORAN_JSON_PAYLOAD(None, read_none_payload)
VELMORAN_JSON_PAYLOAD(Byte, read_json_number<std::uint8_t>)
VELMORAN_JSON_PAYLOAD(Boolean, read_json_bool)
VELMORAN_JSON_PAYLOAD(Int64, read_json_number<std::int64_t>)
VELMORAN_JSON_PAYLOAD(Int32, read_json_number<std::int32_t>)
VELMORAN_JSON_PAYLOAD(UInt64, read_json_number<std::uint64_t>)
VELMORAN_JSON_PAYLOAD(UInt32, read_json_number<std::uint32_t>)
VELMORAN_JSON_PAYLOAD(Float, read_json_number<float>)
VELMORAN_JSON_PAYLOAD(Double, read_json_number<double>)
VELMORAN_JSON_PAYLOAD(String, read_json_string)
VELMORAN_JSON_PAYLOAD(Vector, read_value_list)
VELMORAN_JSON_PAYLOAD(VertexKey, JsonReadOf<VertexKey>::read)
VELMORAN_JSON_PAYLOAD(Vertex, JsonReadOf<Vertex>::read)
VELMORAN_JSON_PAYLOAD(EdgeKey, JsonReadOf<EdgeKey>::read)
VELMORAN_JSON_PAYLOAD(Edge, JsonReadOf<Edge>::read)
VELMORAN_JSON_PAYLOAD(Path, JsonReadOf<Path>::read)
VELMORAN_JSON_PAYLOAD(PathWithProperty, JsonReadOf<PathWithProperty>::read)
VELMORAN_JSON_PAYLOAD(Text, read_json_string)
VELMORAN_JSON_PAYLOAD(Uuid, deserialize_uuid_value_json)
VELMORAN_JSON_PAYLOAD(Blob, deserialize_blob_value_json)
VELMORAN_JSON_PAYLOAD(Timestamp, read_json_number<std::int64_t>)
VELMORAN_JSON_PAYLOAD(Binary, read_json_bytes<std::vector<std::uint8_t>>)
VELMORAN_JSON_PAYLOAD(Date, read_json_number<std::int64_t>)
VELMORAN_JSON_PAYLOAD(Time, read_json_number<std::int64_t>)
VELMORAN_JSON_PAYLOAD(DateTime, read_json_number<std::int64_t>)
VELMORAN_JSON_PAYLOAD(Json, read_json_document)
VELMORAN_JSON_PAYLOAD(Geometry, deserialize_geometry_value_json)
VELMORAN_JSON_PAYLOAD(ArrayF32, JsonReadOf<ArrayValue<float>>::read)
VELMORAN_JSON_PAYLOAD(ArrayInt32, JsonReadOf<ArrayValue<std::int32_t>>::read)
VELMORAN_JSON_PAYLOAD(ArrayInt64, JsonReadOf<ArrayValue<std::int64_t>>::read)
VELMORAN_JSON_PAYLOAD(ArrayString, deserialize_string_array_value_json)
VELMORAN_JSON_PAYLOAD(GraphSchema, deserialize_catalog_json<GraphMsg>)
VELMORAN_JSON_PAYLOAD(VertexSchema, deserialize_catalog_json<VertexSchemaMsg>)
VELMORAN_JSON_PAYLOAD(EdgeSchema, deserialize_catalog_json<EdgeSchemaMsg>)
VELMORAN_JSON_PAYLOAD(IndexSchema, deserialize_catalog_json<IndexSchemaMsg>)
VELMORAN_JSON_PAYLOAD(VertexTypePair, deserialize_catalog_json<VertexTypePairMsg>)
VELMORAN_JSON_PAYLOAD(BigDecimal, deserialize_big_decimal_value_json)
#undef VELMORAN_JSON_PAYLOAD

using JsonPayloadTable = ValuePayloadTable<JsonFormat, JsonPayload>;

}  // namespace

JsonResult<Value> deserialize_value_payload_json(JsonReader& reader, ValueKind kind) {
  return JsonPayloadTable::kReaders[static_cast<std::size_t>(kind)](reader);
}

}  // namespace velmoran
