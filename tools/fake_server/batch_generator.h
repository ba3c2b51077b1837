// Generated Query answers for benchmarks: many batches of many rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_server/fake_server.h"

namespace velmoran::fake {

// One ClientResponse with a protobuf data set of `rows` rows (columns "id" and "name"),
// the given state and statement id.
std::string generated_batch(std::uint32_t rows, std::uint64_t first_id, std::int32_t state,
                            std::uint64_t stmt_id);

// `count` Query answers of `rows` rows each: state 1, and 3 for the last.
std::vector<Answer> generated_batches(std::uint32_t count, std::uint32_t rows);

// The message of `text` in protobuf text format, as the answer type of `method`
// (LoginResponse, ClientResponse or LogoutResponse); empty `error` on success.
struct TextMessage {
  std::string bytes;
  std::string error;
};
TextMessage message_from_text(const std::string& method, const std::string& text);

}  // namespace velmoran::fake
