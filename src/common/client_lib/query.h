// The query: one statement, run batch by batch until the server says it is done.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/client_lib/batch_context.h"
#include "common/client_lib/grpc_query_service_client.h"
#include "common/client_lib/login.h"
#include "common/client_lib/output_sink.h"
#include "common/client_lib/statement_failure.h"
#include "common/error/error_code.h"
#include "common/proto/messages_query.h"
#include "common/text/result.h"

namespace velmoran {

// Where and how one statement runs.
struct QueryOptions {
  std::uint32_t graph_id = 0;
  std::uint64_t session_id = 0;
  std::int64_t batch_size = 0;  // sent as it is, a negative one as its unsigned image
  // Gather the result's texts and write nothing on `out`.
  bool collect = false;
  OutputSink out;
};

// The options of a statement of `session`, shown on `out`.
QueryOptions session_query_options(const LoginSession& session, const OutputSink& out);

// Sends one Query call per batch (the second and later ones carry the previous answer's
// stmt_id) and shows every batch. Unless `collect` is set, a timing line follows each batch
// that asks for more and a total line with an empty line ends the statement. A failed call
// writes its status message as an error line (unless `collect` is set) and gives the
// conversion of its status, with no total line (a protobuf data set that does not decode
// counts as a failed call); a batch that cannot be read gives its ErrorCode without any line.
// Once a write on `out` has failed, no further batch is asked for and the statement gives
// that failure's code (OutputFailure). In collect mode the result's texts are given back;
// otherwise the QueryRows are empty.
Result<QueryRows> client_query(QueryServiceClient& client, std::string_view statement,
                               const QueryOptions& options);

// client_query, whose failure also tells whether its error line is out: for the shell, which
// tells a failure the query has not.
Result<QueryRows, StatementFailure> query_statement(QueryServiceClient& client,
                                                    std::string_view statement,
                                                    const QueryOptions& options);

// One answer of a statement, shown as a table or gathered as texts. The path is chosen by the
// answer's fields: a `result` is a protobuf data set; without one, an absent `meta` makes
// `data` a MessagePack data set and a present `meta`, even an empty one, makes it an Arrow IPC
// file. The answer's data is consumed. Gives the batch's row count, or the ErrorCode of a
// batch that cannot be read. A protobuf data set that does not decode fails as its call would
// have, had it been decoded on arrival: its status message as an error line (unless `collect`
// is set) and the conversion of status Internal.
Result<std::uint64_t> show_batch(ClientAnswer answer, BatchContext& context);

}  // namespace velmoran
