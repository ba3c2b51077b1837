/*
 * Reads result sets from MessagePack: the data set of a batch, its rows, and the client
 * information with its schema list. Each record goes through read_value_record_mp and its field
 * list. SchemaKind is the one enum read here by name or index. decode_data_set turns a read
 * failure into a DastrinError. decode_client_info turns any failure into an empty ClientInfo.
 */
#include "common/data_type/msgpack/msgpack_data_set.h"

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_read_of.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/msgpack/msgpack_value_records_internal.h"

namespace velmoran {

template <>
struct MsgpackReadOf<SchemaKind> {
  static constexpr std::string_view byte_expected = "enum SchemaKind";
  static constexpr auto read = deserialize_schema_kind_mp;
};

namespace {

constexpr std::string_view kSchemaKindNames[] = {"Vertex", "Edge"};

}  // namespace

MpResult<DataSet> deserialize_data_set_mp(MsgpackInput& input) {
  return read_value_record_mp<DataSet>(input);
}

MpResult<Row> deserialize_row_mp(MsgpackInput& input) { return read_value_record_mp<Row>(input); }

MpResult<ClientInfo> deserialize_client_info_mp(MsgpackInput& input) {
  return read_value_record_mp<ClientInfo>(input);
}

MpResult<ClientSchemaInfo> deserialize_client_schema_info_mp(MsgpackInput& input) {
  return read_value_record_mp<ClientSchemaInfo>(input);
}

MpResult<SchemaKind> deserialize_schema_kind_mp(MsgpackInput& input) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, kSchemaKindNames));
  // Both kinds carry no data, so any payload must be a unit one.
  TRY(read_unit_payload(input, head.form));
  return static_cast<SchemaKind>(head.index);
}

MpResult<std::vector<std::string>> deserialize_string_list_mp(MsgpackInput& input) {
  return MsgpackReadOf<std::vector<std::string>>::read(input);
}

Result<DataSet> decode_data_set(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<DataSet> data_set = deserialize_data_set_mp(input);
  // Bytes left after the data set are not checked.
  if (data_set.ok()) return std::move(data_set).value();
  return fail(ErrorCode::DastrinError("Failed to deserialize DataSet, because " +
                                      message_pack_error_text(data_set.error())));
}

// A schema list that cannot be read is no failure of the batch: its graph elements are
// then shown without labels.
ClientInfo decode_client_info(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<ClientInfo> info = deserialize_client_info_mp(input);
  // A failure yields a ClientInfo with no schemas, not an error.
  if (!info.ok()) return {};
  return std::move(info).value();
}

}  // namespace velmoran
