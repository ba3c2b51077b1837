#include "common/client_lib/query.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "common/client_lib/arrow_batch.h"
#include "common/client_lib/batch_lines.h"
#include "common/client_lib/batch_memory.h"
#include "common/client_lib/elapsed_timer.h"
#include "common/client_lib/msgpack_batch.h"
#include "common/client_lib/protobuf_batch.h"
#include "common/error/error_into.h"
#include "common/memory/freed_memory.h"
#include "common/proto/messages_query.h"
#include "common/proto/state.h"

namespace velmoran {
namespace {

ClientRequest batch_request(std::string_view statement, const QueryOptions& options,
                            std::optional<std::uint64_t> previous_stmt_id) {
  ClientRequest request;
  request.graph_id = options.graph_id;
  request.statement = std::string(statement);
  request.session_id = options.session_id;
  request.query_option = 0;
  request.batch_size = static_cast<std::uint64_t>(options.batch_size);
  request.stmt_id = previous_stmt_id;
  return request;
}

}  // namespace

QueryOptions session_query_options(const LoginSession& session, const OutputSink& out) {
  QueryOptions options;
  options.graph_id = session.graph_id;
  options.session_id = session.session_id;
  options.batch_size = session.batch_size;
  options.out = out;
  return options;
}

namespace {

// A failed call: its status message as an error line, unless the texts are gathered, and the
// conversion of its status. The code is made first: a line followed by the memory error of
// making it would tell a failure that is not the statement's. The call's failure is the
// statement's even when that line cannot be written.
StatementFailure call_failed(const GrpcStatus& status, bool collect, const OutputSink& out) {
  StatementFailure failed(error_code_from_status(status));
  if (!collect) failed.told = out.write(error_line(status.message)).ok();
  return failed;
}

// show_batch, whose failure tells whether its line is out.
Result<std::uint64_t, StatementFailure> show_answer(ClientAnswer answer, BatchContext& context) {
  if (answer.result) {
    DecodeResult<Result<std::uint64_t>> rows = show_protobuf_batch(*answer.result, context);
    if (!rows.ok()) {
      return fail(
          call_failed(undecodable_answer_status(rows.error()), context.collect, context.out));
    }
    return untold(std::move(rows).value());
  }
  if (!answer.meta) return untold(show_msgpack_batch(std::move(answer.data), context));
  return untold(show_arrow_batch(std::move(answer.data), std::move(*answer.meta),
                                 answer.client_info, context));
}

}  // namespace

Result<std::uint64_t> show_batch(ClientAnswer answer, BatchContext& context) {
  return with_code_alone(show_answer(std::move(answer), context));
}

namespace {

// What one batch tells the loop.
struct BatchDone {
  State state;
  std::uint64_t stmt_id = 0;
  std::uint64_t rows = 0;
};

// A large answer arrives in many small buffers of gRPC's, joined into one of ours: they are
// freed before it is decoded but still the allocator's, and would stay resident beside the
// text its batch writes, which may be as large again. A small one leaves too little to look
// for.
void give_back_what_the_answer_came_in(const ClientAnswer& answer, FreedMemoryMark& freed) {
  const std::size_t size = answer.result ? answer.result->bytes.size() : answer.data.size();
  if (2 * size > kFreedMemoryKept) give_back_freed_memory(freed);
}

// The call of a batch, charged to its budget: gRPC's own steps are not refused (the call keeps
// them apart), every step of ours on the answer is, and its failure is the batch's memory error.
Result<ClientAnswer, GrpcStatus> receive_answer(QueryServiceClient& client,
                                                std::string_view statement,
                                                const QueryOptions& options,
                                                std::optional<std::uint64_t> previous_stmt_id) {
  return client.query(batch_request(statement, options, previous_stmt_id));
}

// One batch: its call and its rows shown.
Result<BatchDone, StatementFailure> run_batch(QueryServiceClient& client,
                                              std::string_view statement,
                                              const QueryOptions& options,
                                              std::optional<std::uint64_t> previous_stmt_id,
                                              BatchContext& context, FreedMemoryMark& freed) {
  Result<ClientAnswer, GrpcStatus> answer =
      receive_answer(client, statement, options, previous_stmt_id);
  if (!answer.ok()) return fail(call_failed(answer.error(), options.collect, options.out));
  give_back_what_the_answer_came_in(*answer, freed);
  BatchDone done{state_from_i32(answer->state), answer->stmt_id, 0};
  TRY_ASSIGN(done.rows, show_answer(std::move(answer).value(), context));
  return done;
}

// Every batch of the statement, each under its budget, with its timing lines.
Result<QueryRows, StatementFailure> run_statement(QueryServiceClient& client,
                                                  std::string_view statement,
                                                  const QueryOptions& options) {
  const bool collect = options.collect;
  const OutputSink& out = options.out;
  BatchContext context;
  context.collect = collect;
  context.out = out;
  const ElapsedTimer statement_timer = timer_new();
  std::uint32_t batch_number = 0;
  std::uint64_t total_rows = 0;
  std::optional<std::uint64_t> previous_stmt_id;
  FreedMemoryMark freed = freed_memory_mark();

  for (;;) {
    const ElapsedTimer batch_timer = timer_new();
    Result<BatchDone, StatementFailure> ran = within_batch_memory(
        [&] { return run_batch(client, statement, options, previous_stmt_id, context, freed); });
    // The batch's answer and decoded cells are freed by now; what the client holds while it
    // waits for the next batch, or the next statement, is to be what it keeps.
    give_back_freed_memory(freed);
    TRY_ASSIGN(const BatchDone batch, std::move(ran));
    // The rest of a result that cannot be shown is not asked for.
    TRY(out.status());
    total_rows += batch.rows;
    if (!state_asks_for_more(batch.state)) break;
    if (!collect) {
      TRY(out.write(batch_line(batch_number, batch.rows, timer_elapsed_ms(batch_timer))));
    }
    ++batch_number;
    previous_stmt_id = batch.stmt_id;
  }
  if (!collect) TRY(out.write(total_lines(total_rows, timer_elapsed_ms(statement_timer))));
  return std::move(context.rows);
}

}  // namespace

// What the statement allocates beside its batches (the timing and total lines, the rows
// gathered) may fail as well: that ends the statement as a batch's failure does, with what the
// statement held released, not the process.
Result<QueryRows, StatementFailure> query_statement(QueryServiceClient& client,
                                                    std::string_view statement,
                                                    const QueryOptions& options) {
  return on_memory_failure([&] { return run_statement(client, statement, options); },
                           batch_memory_error);
}

Result<QueryRows> client_query(QueryServiceClient& client, std::string_view statement,
                               const QueryOptions& options) {
  return with_code_alone(query_statement(client, statement, options));
}

}  // namespace velmoran
