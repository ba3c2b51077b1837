#include "common/proto/messages_encode.h"

#include <optional>
#include <string_view>

#include "common/codec/protobuf_wire.h"

namespace velmoran {
namespace {

// Singular fields of proto3: written only when they differ from the default.
void write_singular(ProtobufWriter& writer, std::uint32_t tag, std::uint64_t value) {
  if (value != 0) writer.write_varint_field(tag, value);
}

void write_singular(ProtobufWriter& writer, std::uint32_t tag, std::string_view text) {
  if (!text.empty()) writer.write_length_delimited_field(tag, text);
}

// Fields with explicit presence: written whenever present, zero and empty included.
void write_optional(ProtobufWriter& writer, std::uint32_t tag,
                    const std::optional<std::uint64_t>& value) {
  if (value) writer.write_varint_field(tag, *value);
}

void write_optional(ProtobufWriter& writer, std::uint32_t tag,
                    const std::optional<std::uint32_t>& value) {
  if (value) writer.write_varint_field(tag, *value);
}

void write_optional(ProtobufWriter& writer, std::uint32_t tag, const std::optional<bool>& value) {
  if (value) writer.write_bool_field(tag, *value);
}

void write_optional(ProtobufWriter& writer, std::uint32_t tag,
                    const std::optional<std::string>& value) {
  if (value) writer.write_length_delimited_field(tag, *value);
}

// A map<string, string> is a repeated entry message of key (1) and value (2).
void write_string_map(ProtobufWriter& writer, std::uint32_t tag,
                      const std::map<std::string, std::string>& map) {
  for (const auto& [key, value] : map) {
    ProtobufWriter entry;
    write_singular(entry, 1, key);
    write_singular(entry, 2, value);
    writer.write_length_delimited_field(tag, entry.bytes());
  }
}

}  // namespace

std::string encode_login_request(const LoginRequest& request) {
  ProtobufWriter writer;
  write_singular(writer, 1, request.user);
  write_singular(writer, 2, request.password);
  write_optional(writer, 3, request.graph_id);
  write_optional(writer, 4, request.graph_name);
  write_optional(writer, 5, request.login_option);
  write_optional(writer, 6, request.no_auth);
  return std::move(writer).bytes();
}

std::string encode_client_request(const ClientRequest& request) {
  ProtobufWriter writer;
  write_singular(writer, 1, request.graph_id);
  write_singular(writer, 2, request.statement);
  write_string_map(writer, 3, request.parameters);
  write_singular(writer, 4, request.session_id);
  write_optional(writer, 5, request.query_option);
  write_optional(writer, 6, request.batch_size);
  write_optional(writer, 7, request.stmt_id);
  return std::move(writer).bytes();
}

std::string encode_logout_item(const LogoutRequest& request) {
  ProtobufWriter writer;
  write_singular(writer, 1, request.session_id);
  return std::move(writer).bytes();
}

}  // namespace velmoran
