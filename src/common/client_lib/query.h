// The query: one statement, run batch by batch until the server says it is done.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/client_lib/grpc_call.h"
#include "common/client_lib/output_sink.h"
#include "common/client_lib/query_rows.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Sends one Query call per batch (the second and later ones carry the previous answer's
// stmt_id), shows every batch and, unless `collect` is set, writes on `out` a line
// "batch@{n} rows:{r} spends: {ms}ms" after each batch that asks for more and, at the end,
// "total rows {r} spends: {ms}ms" and an empty line. A failed call writes "error: {status
// message}" (unless `collect` is set) and gives the conversion of its status, with no total line;
// a batch that cannot be read gives its ErrorCode without any line. In collect mode nothing is
// written on `out` and the result's texts are given back; otherwise the QueryRows are empty.
Result<QueryRows> client_query(QueryServiceClient& client, std::uint32_t graph_id,
                               std::string_view statement, std::uint64_t session_id,
                               std::int64_t batch_size, bool collect,
                               const OutputSink& out = OutputSink());

}  // namespace velmoran
