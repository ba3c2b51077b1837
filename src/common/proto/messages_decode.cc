// Merges of the answers of the package `query` and of the result table, and the top-level
// decoders.
#include "common/proto/messages_decode.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

DecodeResult<void> check_client_response(std::string_view bytes) {
  TRY(decode_message<Checked<ClientResponse>>(bytes));
  return {};
}

namespace {

// Where the last `data` field of an answer lies in the answer's bytes.
struct BytesInPlace {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// The answer as the Query call keeps it, while it is decoded: `data` only found, to be taken
// from the answer's own buffer, not copied out of it.
struct AnswerInPlace {
  ClientAnswer answer;
  BytesInPlace data;
};

DecodeResult<void> merge_bytes(ProtobufReader& reader, WireType type, BytesInPlace& slot) {
  TRY_ASSIGN(const std::string_view bytes, read_bytes(reader, type));
  slot = {reader.position() - bytes.size(), bytes.size()};
  return {};
}

template <auto Member>
inline constexpr bool kIsData = false;
template <>
inline constexpr bool kIsData<& ClientAnswer::data> = true;

template <typename Field>
decltype(auto) slot_of(const Field& field, AnswerInPlace& msg) {
  if constexpr (kIsData<Field::member>) {
    return (msg.data);
  } else {
    return field.of(msg.answer);
  }
}

DecodeResult<void> merge_field(AnswerInPlace& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  return merge_by_field_list<ClientAnswer>(msg, reader, key, budget);
}

// The answer's buffer becomes the data set's bytes or, without one, the `data` field, moved
// into place within it: a large answer is held once.
ClientAnswer kept_in_place(AnswerInPlace decoded, std::string bytes) {
  ClientAnswer& answer = decoded.answer;
  const BytesInPlace data = decoded.data;
  if (answer.result) {
    answer.data.assign(bytes, data.begin, data.size);
    answer.result->bytes = std::move(bytes);
  } else {
    bytes.erase(data.begin + data.size);
    bytes.erase(0, data.begin);
    answer.data = std::move(bytes);
  }
  return std::move(answer);
}

// Each `result` field of the answer merged into `sink`, as the full decode merges them, over the
// same bytes.
template <typename Sink>
DecodeResult<void> merge_data_set_parts(const DataSetBytes& data_set, Sink& sink) {
  for (const DataSetBytes::Part& part : data_set.parts) {
    ProtobufReader reader(std::string_view(data_set.bytes).substr(part.length_at));
    TRY(in_field(merge_value(reader, WireType::LengthDelimited, kProtobufNestingBudget, sink),
                 MessageFields<ClientAnswer>::name, "result"));
  }
  return {};
}

}  // namespace

DecodeResult<ClientAnswer> decode_client_answer(std::string bytes) {
  DecodeResult<AnswerInPlace> answer = decode_message<AnswerInPlace>(bytes);
  if (!answer.ok()) {
    // The full decode fails at the same field or before it; its failure is the one to give.
    DecodeResult<void> full = check_client_response(bytes);
    return fail(full.ok() ? std::move(answer).error() : std::move(full).error());
  }
  return kept_in_place(std::move(answer).value(), std::move(bytes));
}

DecodeResult<DataSetMsg> decode_data_set_bytes(const DataSetBytes& data_set) {
  // Every other field of the answer decoded, the full decode fails in a `result` field or not
  // at all.
  DataSetMsg decoded;
  TRY(merge_data_set_parts(data_set, decoded));
  return decoded;
}

std::optional<DecodeFailure> kept_data_set_failure(const ClientAnswer& answer) {
  if (!answer.result) return std::nullopt;
  Checked<DataSetMsg> checked;
  DecodeResult<void> data_set = merge_data_set_parts(*answer.result, checked);
  if (data_set.ok()) return std::nullopt;
  return std::move(data_set).error();
}

DecodeResult<ValueMsg> decode_result_row_value(std::string_view bytes) {
  // ClientResponse.result, DataSetMsg.row and ArrayMsg.value each take one level.
  return decode_message<ValueMsg>(bytes, kProtobufNestingBudget - 3);
}

}  // namespace velmoran
