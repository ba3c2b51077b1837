// Feeds arbitrary bytes to the query answer decoder: it must fail cleanly or decode, never
// crash, hang or read outside the input. Whatever decodes is printed too, so the table,
// display and debug printers meet every shape the decoder lets through. The walk that builds
// nothing must fail where the full decode fails, with the same text. The answer as the client
// keeps it (its data set as bytes) must agree with the full decode, the walk over its kept
// data set with the decode of that data set, and the table printed straight from the data
// set's bytes, when that path takes them, with the table of the decoded data set; a difference
// aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/proto/data_set_bytes_table.h"
#include "common/proto/data_set_table.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages_decode.h"

namespace velmoran {
namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

std::string render(const DataSetMsg& data_set) {
  return render_data_set(data_set, /*with_header=*/true);
}

// The same verdict, and the same text for a failure.
template <typename A, typename B>
void require_same_verdict(const DecodeResult<A>& a, const DecodeResult<B>& b) {
  require(a.ok() == b.ok());
  if (!a.ok()) require(a.error().text() == b.error().text());
}

void check_walk(std::string_view bytes, const DecodeResult<ClientResponse>& full) {
  require_same_verdict(check_client_response(bytes), full);
}

// The data set of the kept answer: checked by the walk as it decodes; printed from its bytes
// only if it decodes, and then as the decoded one prints.
void check_data_set(const ClientAnswer& answer, const DecodeResult<ClientResponse>& full) {
  const DataSetBytes& bytes = *answer.result;
  const DecodeResult<DataSetMsg> decoded = decode_data_set_bytes(bytes);
  require_same_verdict(decoded, full);
  const std::optional<DecodeFailure> walked = kept_data_set_failure(answer);
  require(walked.has_value() == !decoded.ok());
  if (walked) require(walked->text() == decoded.error().text());
  // Compared as printed: a NaN is not equal to itself.
  if (decoded.ok()) require(render(*decoded) == render(*full->result));
  const std::optional<std::string_view> single = bytes.single();
  if (!single) return;
  TextTable table;
  const std::optional<std::uint64_t> rows = fill_table_from_data_set_msg_bytes(*single, table);
  if (!rows) return;
  require(decoded.ok());
  require(*rows == decoded->row.size());
  require(table.render() == render(*decoded));
}

void check_answer(std::string_view bytes, const DecodeResult<ClientResponse>& full) {
  const DecodeResult<ClientAnswer> answer = decode_client_answer(std::string(bytes));
  if (!answer.ok()) {
    require(!full.ok() && answer.error().text() == full.error().text());
    return;
  }
  // Beside a data set `data` is kept not at all.
  if (answer->result) require(answer->data.empty());
  if (full.ok()) {
    require(answer->state == full->state && answer->session_id == full->session_id &&
            (answer->result || answer->data == full->data) && answer->stmt_id == full->stmt_id &&
            answer->meta == full->meta && answer->client_info == full->client_info &&
            answer->result.has_value() == full->result.has_value());
  }
  if (answer->result) {
    check_data_set(*answer, full);
  } else {
    require(full.ok());
  }
}

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = velmoran::decode_client_response(bytes);
  velmoran::check_walk(bytes, decoded);
  velmoran::check_answer(bytes, decoded);
  if (!decoded.ok()) {
    // The text must be buildable for whatever path the failure collected.
    const std::string text = decoded.error().text();
    (void)text;
    return 0;
  }
  if (!decoded->result) return 0;
  const std::string table = velmoran::render_data_set(*decoded->result, true);
  std::string debug;
  for (const velmoran::ArrayMsg& row : decoded->result->row) {
    velmoran::append_message_debug(debug, row, true);
  }
  return 0;
}
