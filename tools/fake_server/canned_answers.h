// Answers the tests use again and again, built from protobuf text format, for the tests
// where the exact bytes are not the point.
#pragma once

#include <cstdint>
#include <string>

#include "fake_server/fake_server.h"

namespace velmoran::fake {

// One message in protobuf text format, as the answer type of `method`. A text that does not
// parse is a fault of the test that wrote it: it throws.
Answer text_reply(const std::string& method, const std::string& text);

// A granted login of the session and graph given.
Answer login_reply(std::uint64_t session_id = 5, std::uint32_t graph_id = 2);
// A logout answer without fields.
Answer logout_reply();
// The last batch (state 3) of a one-column table "n" of one row holding the 32-bit integer 1.
Answer one_row_reply();

}  // namespace velmoran::fake
