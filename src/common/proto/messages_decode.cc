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

namespace {

// Where a field's value lies in the bytes of its message.
struct BytesInPlace {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// A message while it is decoded with one field only found, its last value's place kept, so that
// the value is taken from the message's bytes where it is read, and not copied otherwise.
template <typename M, auto Found>
struct FoundInPlace {
  M message;
  BytesInPlace found;
};

DecodeResult<void> place_of(DecodeResult<std::string_view> bytes, const ProtobufReader& reader,
                            BytesInPlace& slot) {
  TRY_ASSIGN(const std::string_view value, std::move(bytes));
  slot = {reader.position() - value.size(), value.size()};
  return {};
}

// The field found in place, of protobuf type `bytes` or `string`: the checks of its type, and
// nothing built.
DecodeResult<void> merge_bytes(ProtobufReader& reader, WireType type, BytesInPlace& slot) {
  return place_of(read_bytes(reader, type), reader, slot);
}

DecodeResult<void> merge_value(ProtobufReader& reader, WireType type, int, BytesInPlace& slot) {
  return place_of(read_string(reader, type), reader, slot);
}

template <auto Member, auto Found>
inline constexpr bool kIsFound = false;
template <auto Found>
inline constexpr bool kIsFound<Found, Found> = true;

template <typename Field, typename M, auto Found>
decltype(auto) slot_of(const Field& field, FoundInPlace<M, Found>& msg) {
  if constexpr (kIsFound<Field::member, Found>) {
    return (msg.found);
  } else {
    return field.of(msg.message);
  }
}

template <typename M, auto Found>
DecodeResult<void> merge_field(FoundInPlace<M, Found>& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  return merge_by_field_list<M>(msg, reader, key, budget);
}

std::string_view found_bytes(std::string_view bytes, BytesInPlace found) {
  return bytes.substr(found.begin, found.size);
}

// The answer as the Query call keeps it, while it is decoded: `data` only found, to be taken
// from the answer's own buffer, not copied out of it.
using AnswerInPlace = FoundInPlace<ClientAnswer, &ClientAnswer::data>;

// The answer's buffer becomes the data set's bytes or, without one, the `data` field, moved
// into place within it: a large answer is held once. Beside a data set `data` is kept not at
// all, since only an answer without one shows it.
ClientAnswer kept_in_place(AnswerInPlace decoded, std::string bytes) {
  ClientAnswer& answer = decoded.message;
  if (answer.result) {
    answer.result->bytes = std::move(bytes);
  } else {
    const BytesInPlace data = decoded.found;
    bytes.erase(data.begin + data.size);
    bytes.erase(0, data.begin);
    answer.data = std::move(bytes);
  }
  return std::move(answer);
}

// The logout's answer while it is decoded: its message only found.
using LogoutInPlace = FoundInPlace<LogoutResponse, &LogoutResponse::msg>;

}  // namespace

DecodeResult<LoginResponse> decode_login_response(std::string_view bytes) {
  return decode_message<LoginResponse>(bytes);
}

DecodeResult<LogoutResponse> decode_logout_response(std::string_view bytes) {
  TRY_ASSIGN(LogoutInPlace decoded, decode_message<LogoutInPlace>(bytes));
  LogoutResponse& answer = decoded.message;
  // Only a logout that failed reads its message: the failure holds it.
  if (answer.status != 0) answer.msg = found_bytes(bytes, decoded.found);
  return std::move(answer);
}

DecodeResult<ClientResponse> decode_client_response(std::string_view bytes) {
  return decode_message<ClientResponse>(bytes);
}

DecodeResult<void> check_client_response(std::string_view bytes) {
  TRY(decode_message<Checked<ClientResponse>>(bytes));
  return {};
}

namespace {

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
