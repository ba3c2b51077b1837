// The messages of the protobuf package `query`: the requests the client encodes and the
// answers it decodes. Conventions as in messages_common.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/proto/messages_common.h"

namespace velmoran {

struct LoginRequest {
  std::string user;
  std::string password;                   // plain, or prepared by the client library
  std::optional<std::uint32_t> graph_id;  // when configured
  std::optional<std::string> graph_name;  // when configured
  std::optional<bool> login_option;       // the client always sends true
  std::optional<bool> no_auth;            // when configured
  friend bool operator==(const LoginRequest&, const LoginRequest&) = default;
};

struct ComputeNode {
  std::uint64_t id = 0;
  std::string name;
  std::string ip;
  std::string address;
  std::string raft_address;
  std::optional<std::string> label;
  std::int32_t node_status = 0;
  friend bool operator==(const ComputeNode&, const ComputeNode&) = default;
};

struct LoginResponse {
  bool success = false;
  std::optional<std::uint64_t> session_id;  // a present 0 differs from an absent id
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::vector<ComputeNode> nodes;
  friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

// One request per batch of a statement's result.
struct ClientRequest {
  std::uint32_t graph_id = 0;
  std::string statement;
  std::map<std::string, std::string> parameters;  // the client leaves it empty
  std::uint64_t session_id = 0;
  std::optional<std::uint64_t> query_option;  // the client always sends 0
  std::optional<std::uint64_t> batch_size;    // the 64-bit pattern of the signed batch size
  std::optional<std::uint64_t> stmt_id;       // from the second request of a statement on
  friend bool operator==(const ClientRequest&, const ClientRequest&) = default;
};

// The protobuf data set of an answer left undecoded until its batch is shown. It keeps the
// whole answer, so that the full decode is the decode of the answer itself and fails as that
// would, and where the first `result` field's bytes lie in it.
struct DataSetBytes {
  std::string answer;      // the whole answer message
  std::size_t begin = 0;   // of the first `result` field's bytes in `answer`
  std::size_t size = 0;
  std::size_t parts = 0;   // `result` fields in the answer; the full decode merges them

  // The DataSetMsg's bytes when the answer holds it in one field.
  std::optional<std::string_view> single() const {
    if (parts != 1) return std::nullopt;
    return std::string_view(answer).substr(begin, size);
  }
  friend bool operator==(const DataSetBytes&, const DataSetBytes&) = default;
};

// One answer per batch, its protobuf data set decoded (DataSetMsg) or left as bytes
// (DataSetBytes).
template <typename DataSet>
struct BasicClientResponse {
  std::int32_t state = 0;
  std::optional<DataSet> result;  // a protobuf data set, printed when present
  std::uint64_t session_id = 0;
  std::string data;  // bytes: MessagePack data set, or Arrow IPC file with `meta`
  std::uint64_t stmt_id = 0;
  std::optional<std::string> meta;  // bytes; present (even empty) marks `data` as Arrow IPC
  std::string client_info;          // bytes: the MessagePack schema list with Arrow data
  friend bool operator==(const BasicClientResponse&, const BasicClientResponse&) = default;
};

using ClientResponse = BasicClientResponse<DataSetMsg>;
// What the client's Query call gives.
using ClientAnswer = BasicClientResponse<DataSetBytes>;

struct LogoutRequest {
  std::uint64_t session_id = 0;
  friend bool operator==(const LogoutRequest&, const LogoutRequest&) = default;
};

struct LogoutResponse {
  std::int32_t status = 0;
  std::string msg;
  friend bool operator==(const LogoutResponse&, const LogoutResponse&) = default;
};

}  // namespace velmoran
