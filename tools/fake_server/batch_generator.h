// Generated Query answers for benchmarks: many batches of many rows of the four columns
// id, name, score and ts, in each result encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_server/fake_server.h"

namespace velmoran::fake {

enum class BatchEncoding { Protobuf, MessagePack, Arrow };

// What every generated batch of one statement is made of. Row i (counted from 1 over the
// whole statement) holds id i, name "name_i", score i * 1.5 and ts 2020-01-01 00:00:00 UTC
// plus i seconds, in microseconds. An Arrow batch is `arrow_file` as it is, whatever the
// batch; its metadata is `arrow_meta` when given, otherwise hints of the four columns as
// int64, string, double and timestamp.
struct BatchSource {
  BatchEncoding encoding = BatchEncoding::Protobuf;
  std::uint32_t rows = 0;  // per batch; unused for Arrow
  std::string arrow_file;  // the bytes of one Arrow IPC file
  std::optional<std::string> arrow_meta;
};

// One ClientResponse of batch `batch` (from 0) with the given state and statement id:
// a protobuf data set (id u64, name str, score double, ts i64); a MessagePack data set
// (Int64, String, Double, Timestamp) whose first batch ends with an empty schema row; or
// the Arrow file.
std::string generated_batch(const BatchSource& source, std::uint32_t batch, std::int32_t state,
                            std::uint64_t stmt_id);

// `count` Query answers: state 1, and 3 for the last.
std::vector<Answer> generated_batches(const BatchSource& source, std::uint32_t count);

// The message of `text` in protobuf text format, as the answer type of `method`
// (LoginResponse, ClientResponse or LogoutResponse); empty `error` on success.
struct TextMessage {
  std::string bytes;
  std::string error;
};
TextMessage message_from_text(const std::string& method, const std::string& text);

}  // namespace velmoran::fake
