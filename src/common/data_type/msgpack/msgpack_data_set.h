// MessagePack readers of result sets: the data set of a batch and the schema list that
// accompanies an Arrow result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/codec/msgpack_error.h"
#include "common/codec/msgpack_input.h"
#include "common/data_type/data_set.h"
#include "common/error/error_code.h"

namespace velmoran {

// {column_names, rows}
MpResult<DataSet> deserialize_data_set_mp(MsgpackInput& input);
// {data, count}
MpResult<Row> deserialize_row_mp(MsgpackInput& input);
// {schemas}
MpResult<ClientInfo> deserialize_client_info_mp(MsgpackInput& input);
// {schema_id, schema_kind, schema_name, pk_index_fields, properties, epoch}
MpResult<ClientSchemaInfo> deserialize_client_schema_info_mp(MsgpackInput& input);
// "Vertex" / "Edge", by name or index, bare or as a one-entry map with a nil payload.
MpResult<SchemaKind> deserialize_schema_kind_mp(MsgpackInput& input);
MpResult<std::vector<std::string>> deserialize_string_list_mp(MsgpackInput& input);

// The data set of one batch. Bytes after it are ignored. A failure is a DastrinError
// "Failed to deserialize DataSet, because " and the failure's text.
Result<DataSet> decode_data_set(std::string_view bytes);

// The schema list of a response's client information; every failure (no bytes included)
// gives an empty list.
ClientInfo decode_client_info(std::string_view bytes);

}  // namespace velmoran
