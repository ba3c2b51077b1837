/*
 * Decodes a MessagePack query result and the client's schema list. The result is a DataSet made of
 * column names and rows. Each struct is described by a table of named fields, and each entry pairs
 * a member with the reader for its value; read_record works from that table. List members go
 * through read_list_refusing_bytes, given the element reader and the name to use when it refuses a
 * bin. decode_data_set turns a decoding error into a failed Result that carries the codec's
 * message, while decode_client_info falls back to a default ClientInfo.
 */
#include "common/data_type/msgpack_data_set.h"

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/msgpack_value.h"

namespace velmoran {

namespace {

// List reader for DataSet::rows: each element is decoded by deserialize_row_mp, and "struct Row"
// names the element type in the list reader's refusal.
MpResult<std::vector<Row>> read_rows(MsgpackInput& input) {
  return read_list_refusing_bytes<Row>(input, deserialize_row_mp, "struct Row");
}

MpResult<std::vector<ClientSchemaInfo>> read_schemas(MsgpackInput& input) {
  return read_list_refusing_bytes<ClientSchemaInfo>(input, deserialize_client_schema_info_mp,
                                                    "struct ClientSchemaInfo");
}

const MsgpackField<DataSet> kDataSetFields[] = {
    {"column_names", read_member<&DataSet::column_names, deserialize_string_list_mp>, nullptr,
     "a sequence"},
    {"rows", read_member<&DataSet::rows, read_rows>, nullptr, "a sequence"},
};
const MsgpackRecordLayout<DataSet> kDataSet{"struct DataSet", kDataSetFields};

// Numeric members such as count also carry a take_byte_member entry; members that hold sequences,
// texts or enums give nullptr there and a text naming what was expected.
const MsgpackField<Row> kRowFields[] = {
    {"data", read_member<&Row::data, deserialize_value_list_mp>, nullptr, "a sequence"},
    {"count", read_member<&Row::count, read_number<std::int32_t>>, take_byte_member<&Row::count>},
};
const MsgpackRecordLayout<Row> kRow{"struct Row", kRowFields};

const MsgpackField<ClientInfo> kClientInfoFields[] = {
    {"schemas", read_member<&ClientInfo::schemas, read_schemas>, nullptr, "a sequence"},
};
const MsgpackRecordLayout<ClientInfo> kClientInfo{"struct ClientInfo", kClientInfoFields};

const MsgpackField<ClientSchemaInfo> kClientSchemaInfoFields[] = {
    {"schema_id", read_member<&ClientSchemaInfo::schema_id, read_number<std::uint16_t>>,
     take_byte_member<&ClientSchemaInfo::schema_id>},
    {"schema_kind", read_member<&ClientSchemaInfo::schema_kind, deserialize_schema_kind_mp>,
     nullptr, "enum SchemaKind"},
    {"schema_name", read_member<&ClientSchemaInfo::schema_name, read_owned_text>, nullptr,
     "a string"},
    {"pk_index_fields",
     read_member<&ClientSchemaInfo::pk_index_fields, read_number_list<std::uint32_t>>, nullptr,
     "a sequence"},
    {"properties", read_member<&ClientSchemaInfo::properties, deserialize_string_list_mp>, nullptr,
     "a sequence"},
    {"epoch", read_member<&ClientSchemaInfo::epoch, read_number<std::uint64_t>>,
     take_byte_member<&ClientSchemaInfo::epoch>},
};
const MsgpackRecordLayout<ClientSchemaInfo> kClientSchemaInfo{"struct ClientSchemaInfo",
                                                              kClientSchemaInfoFields};

// Position is the variant index: deserialize_schema_kind_mp casts the index found for a head
// straight to SchemaKind, so "Vertex" is 0, "Edge" is 1, and the order must follow SchemaKind's
// enumerators.
constexpr std::string_view kSchemaKindNames[] = {"Vertex", "Edge"};

}  // namespace

MpResult<DataSet> deserialize_data_set_mp(MsgpackInput& input) {
  return read_record(input, kDataSet);
}

MpResult<Row> deserialize_row_mp(MsgpackInput& input) { return read_record(input, kRow); }

MpResult<ClientInfo> deserialize_client_info_mp(MsgpackInput& input) {
  return read_record(input, kClientInfo);
}

MpResult<ClientSchemaInfo> deserialize_client_schema_info_mp(MsgpackInput& input) {
  return read_record(input, kClientSchemaInfo);
}

MpResult<SchemaKind> deserialize_schema_kind_mp(MsgpackInput& input) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, kSchemaKindNames));
  // Both kinds are unit variants, so read_unit_payload checks that the head's form carries no
  // payload; a kind sent with data fails here.
  TRY(read_unit_payload(input, head.form));
  return static_cast<SchemaKind>(head.index);
}

MpResult<std::vector<std::string>> deserialize_string_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<std::string>(input, read_owned_text, "a string");
}

Result<DataSet> decode_data_set(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<DataSet> data_set = deserialize_data_set_mp(input);
  if (data_set.ok()) return std::move(data_set).value();
  // The codec's message is appended to a fixed prefix, giving "Failed to deserialize DataSet,
  // because " followed by the error text.
  return fail(ErrorCode::DastrinError("Failed to deserialize DataSet, because " +
                                      message_pack_error_text(data_set.error())));
}

// A schema list that cannot be read is no failure of the batch: its graph elements are
// then shown without labels.
ClientInfo decode_client_info(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<ClientInfo> info = deserialize_client_info_mp(input);
  // Any decode error yields a default-constructed ClientInfo rather than an error.
  if (!info.ok()) return {};
  return std::move(info).value();
}

}  // namespace velmoran
