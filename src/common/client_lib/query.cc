#include "common/client_lib/query.h"

#include <optional>
#include <string>
#include <utility>

#include "common/client_lib/batch_context.h"
#include "common/client_lib/batch_lines.h"
#include "common/client_lib/elapsed_timer.h"
#include "common/client_lib/show_batch.h"
#include "common/error/error_into.h"
#include "common/proto/messages_query.h"
#include "common/proto/state.h"

namespace velmoran {
namespace {

ClientRequest batch_request(std::uint32_t graph_id, std::string_view statement,
                            std::uint64_t session_id, std::int64_t batch_size,
                            std::optional<std::uint64_t> previous_stmt_id) {
  ClientRequest request;
  request.graph_id = graph_id;
  request.statement = std::string(statement);
  request.session_id = session_id;
  request.query_option = 0;
  request.batch_size = static_cast<std::uint64_t>(batch_size);
  request.stmt_id = previous_stmt_id;
  return request;
}

}  // namespace

Result<QueryRows> client_query(QueryServiceClient& client, std::uint32_t graph_id,
                               std::string_view statement, std::uint64_t session_id,
                               std::int64_t batch_size, bool collect, const OutputSink& out) {
  BatchContext context;
  context.collect = collect;
  context.out = out;
  const ElapsedTimer statement_timer = timer_new();
  std::uint32_t batch_number = 0;
  std::uint64_t total_rows = 0;
  std::optional<std::uint64_t> previous_stmt_id;

  for (;;) {
    const ElapsedTimer batch_timer = timer_new();
    Result<ClientResponse, GrpcStatus> answer =
        client.query(batch_request(graph_id, statement, session_id, batch_size, previous_stmt_id));
    if (!answer.ok()) {
      if (!collect) out.write(error_line(answer.error().message));
      return fail(error_code_from_status(answer.error()));
    }
    const State state = state_from_i32(answer->state);
    const std::uint64_t stmt_id = answer->stmt_id;
    TRY_ASSIGN(const std::uint64_t rows, show_batch(std::move(answer).value(), context));
    total_rows += rows;
    if (!state_asks_for_more(state)) break;
    if (!collect) out.write(batch_line(batch_number, rows, timer_elapsed_ms(batch_timer)));
    ++batch_number;
    previous_stmt_id = stmt_id;
  }
  if (!collect) out.write(total_lines(total_rows, timer_elapsed_ms(statement_timer)));
  return std::move(context.rows);
}

}  // namespace velmoran
