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

#include "common/proto/checked.h"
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
  Checked<std::optional<std::string>> graph_name;  // unused: checked, not kept
  Checked<std::vector<ComputeNode>> nodes;         // unused: checked, not kept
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

// The protobuf data set of an answer left undecoded until its batch is shown, the ranges of
// its `result` fields over the bytes they are read from (messages_decode.h decodes it, and
// fails as the full decode of the answer would).
struct DataSetBytes {
  // One `result` field: where its length stands, and its bytes.
  struct Part {
    std::size_t length_at = 0;
    std::size_t begin = 0;
    std::size_t size = 0;
    friend bool operator==(const Part&, const Part&) = default;
  };

  // The whole answer, as it arrived. A value whose length reaches past its part reads the
  // fields after it in the full decode, and so it does here.
  std::string bytes;
  std::vector<Part> parts;  // the full decode merges them in order

  // The DataSetMsg's bytes when the answer holds it in one field.
  std::optional<std::string_view> single() const {
    if (parts.size() != 1) return std::nullopt;
    return std::string_view(bytes).substr(parts.front().begin, parts.front().size);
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
  // bytes: MessagePack data set, or Arrow IPC file with `meta`; beside a data set, which is
  // printed instead, the client's Query call keeps it not at all.
  std::string data;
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
  std::string msg;  // kept only where `status` is not 0, the one case that reads it
  friend bool operator==(const LogoutResponse&, const LogoutResponse&) = default;
};

}  // namespace velmoran
