// Merges of the answers of the package `query` and of the result table, and the top-level
// decoders.
#include "common/proto/messages_decode.h"

#include "common/proto/messages_decode_internal.h"

namespace velmoran {

VELMORAN_DECODED_MESSAGES(VELMORAN_DEFINE_MERGE)

DecodeResult<LoginResponse> decode_login_response(std::string_view bytes) {
  return decode_message<LoginResponse>(bytes);
}

DecodeResult<LogoutResponse> decode_logout_response(std::string_view bytes) {
  return decode_message<LogoutResponse>(bytes);
}

DecodeResult<ClientResponse> decode_client_response(std::string_view bytes) {
  return decode_message<ClientResponse>(bytes);
}

namespace {

// Keeps the answer from the data set's first length on, the parts' places moved with it.
void keep_data_set_bytes(DataSetBytes& data_set, std::string_view answer) {
  const std::size_t first = data_set.parts.front().length_at;
  data_set.bytes.assign(answer.substr(first));
  for (DataSetBytes::Part& part : data_set.parts) {
    part.length_at -= first;
    part.begin -= first;
  }
}

}  // namespace

DecodeResult<ClientAnswer> decode_client_answer(std::string_view bytes) {
  DecodeResult<ClientAnswer> answer = decode_message<ClientAnswer>(bytes);
  if (!answer.ok()) {
    // The full decode fails at the same field or before it; its failure is the one to give.
    DecodeResult<ClientResponse> full = decode_client_response(bytes);
    return fail(full.ok() ? std::move(answer).error() : std::move(full).error());
  }
  if (answer->result) keep_data_set_bytes(*answer->result, bytes);
  return answer;
}

DecodeResult<DataSetMsg> decode_data_set_bytes(const DataSetBytes& data_set) {
  // Every other field of the answer decoded, the full decode fails in a `result` field or not
  // at all; each part is merged as it merges them, over the same bytes.
  DataSetMsg decoded;
  for (const DataSetBytes::Part& part : data_set.parts) {
    ProtobufReader reader(std::string_view(data_set.bytes).substr(part.length_at));
    TRY(in_field(merge_value(reader, WireType::LengthDelimited, kProtobufNestingBudget, decoded),
                 MessageFields<ClientAnswer>::name, "result"));
  }
  return decoded;
}

std::optional<DecodeFailure> kept_data_set_failure(const ClientAnswer& answer) {
  if (!answer.result) return std::nullopt;
  DecodeResult<DataSetMsg> data_set = decode_data_set_bytes(*answer.result);
  if (data_set.ok()) return std::nullopt;
  return std::move(data_set).error();
}

DecodeResult<ValueMsg> decode_result_row_value(std::string_view bytes) {
  // ClientResponse.result, DataSetMsg.row and ArrayMsg.value each take one level.
  return decode_message<ValueMsg>(bytes, kProtobufNestingBudget - 3);
}

}  // namespace velmoran
