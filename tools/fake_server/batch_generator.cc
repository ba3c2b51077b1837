#include "fake_server/batch_generator.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <memory>

#include "query.pb.h"

namespace velmoran::fake {
namespace {

// Keeps the first complaint of the text-format parser instead of logging it.
struct CollectedErrors : google::protobuf::io::ErrorCollector {
  void AddError(int line, int column, const std::string& message) override {
    if (first.empty())
      first = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
  }
  std::string first;
};

}  // namespace

std::string generated_batch(std::uint32_t rows, std::uint64_t first_id, std::int32_t state,
                            std::uint64_t stmt_id) {
  query::ClientResponse response;
  response.set_state(state);
  response.set_stmt_id(stmt_id);
  common::DataSetMsg* data_set = response.mutable_result();
  data_set->add_header("id");
  data_set->add_header("name");
  for (std::uint64_t id = first_id; id < first_id + rows; ++id) {
    common::ArrayMsg* row = data_set->add_row();
    row->add_value()->set_value_u64(id);
    row->add_value()->set_value_str("name-" + std::to_string(id));
  }
  return response.SerializeAsString();
}

std::vector<Answer> generated_batches(std::uint32_t count, std::uint32_t rows) {
  constexpr std::uint64_t kStatementId = 77;
  std::vector<Answer> answers;
  answers.reserve(count);
  for (std::uint32_t batch = 0; batch < count; ++batch) {
    std::int32_t state = batch + 1 == count ? 3 : 1;
    answers.push_back(
        reply(generated_batch(rows, std::uint64_t{batch} * rows, state, kStatementId)));
  }
  return answers;
}

TextMessage message_from_text(const std::string& method, const std::string& text) {
  std::unique_ptr<google::protobuf::Message> message;
  if (method == kLoginMethod) message = std::make_unique<query::LoginResponse>();
  if (method == kQueryMethod) message = std::make_unique<query::ClientResponse>();
  if (method == kLogoutMethod) message = std::make_unique<query::LogoutResponse>();
  if (!message) return {{}, "text needs the login, query or logout rpc"};
  CollectedErrors errors;
  google::protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, message.get()))
    return {{}, "not a " + message->GetTypeName() + " in text format: " + errors.first};
  return {message->SerializeAsString(), {}};
}

}  // namespace velmoran::fake
