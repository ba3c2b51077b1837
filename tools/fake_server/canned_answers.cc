/*
 * Builds the answers tests use most from protobuf text format through message_from_text. A text
 * that fails to parse throws instead of giving an empty answer, so a broken test text shows up at
 * once.
 */
#include "fake_server/canned_answers.h"

#include <stdexcept>
#include <utility>

#include "fake_server/batch_generator.h"

namespace velmoran::fake {

Answer text_reply(const std::string& method, const std::string& text) {
  TextMessage message = message_from_text(method, text);
  if (!message.error.empty()) throw std::invalid_argument(message.error);
  return reply(std::move(message.bytes));
}

Answer login_reply(std::uint64_t session_id, std::uint32_t graph_id) {
  return text_reply(kLoginMethod, "success: true session_id: " + std::to_string(session_id) +
                                      " graph_id: " + std::to_string(graph_id));
}

// One empty message with status 0, which decodes as a LogoutResponse with every field unset.
Answer logout_reply() { return reply(""); }

Answer one_row_reply() {
  return text_reply(kQueryMethod,
                    R"(state: 3 result { header: "n" row { value { value_i32: 1 } } })");
}

}  // namespace velmoran::fake
