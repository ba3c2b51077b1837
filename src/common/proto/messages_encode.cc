#include "common/proto/messages_encode.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "common/codec/protobuf_wire.h"
#include "common/proto/messages_fields.h"

namespace velmoran {
namespace {

// Singular fields of proto3: written only when they differ from the default.
void write_field(ProtobufWriter& writer, std::uint32_t tag, std::uint64_t value) {
  if (value != 0) writer.write_varint_field(tag, value);
}

void write_field(ProtobufWriter& writer, std::uint32_t tag, const std::string& text) {
  if (!text.empty()) writer.write_length_delimited_field(tag, text);
}

// Fields with explicit presence: written whenever present, zero and empty included.
void write_field(ProtobufWriter& writer, std::uint32_t tag,
                 const std::optional<std::uint64_t>& value) {
  if (value) writer.write_varint_field(tag, *value);
}

void write_field(ProtobufWriter& writer, std::uint32_t tag,
                 const std::optional<std::uint32_t>& value) {
  if (value) writer.write_varint_field(tag, *value);
}

void write_field(ProtobufWriter& writer, std::uint32_t tag, const std::optional<bool>& value) {
  if (value) writer.write_bool_field(tag, *value);
}

void write_field(ProtobufWriter& writer, std::uint32_t tag,
                 const std::optional<std::string>& value) {
  if (value) writer.write_length_delimited_field(tag, *value);
}

// A map<string, string> is a repeated entry message of key and value.
void write_field(ProtobufWriter& writer, std::uint32_t tag,
                 const std::map<std::string, std::string>& map) {
  for (const auto& [key, value] : map) {
    ProtobufWriter entry;
    write_field(entry, MapEntryTag::Key, key);
    write_field(entry, MapEntryTag::Value, value);
    writer.write_length_delimited_field(tag, entry.bytes());
  }
}

// Every field of the request by its list, in tag order.
template <ListedMessage M>
std::string encode_listed(const M& request) {
  ProtobufWriter writer;
  for_each_message_field<M>(
      [&](const auto& field) { write_field(writer, field.tag, field.of(request)); });
  return std::move(writer).bytes();
}

}  // namespace

std::string encode_login_request(const LoginRequest& request) { return encode_listed(request); }

std::string encode_client_request(const ClientRequest& request) { return encode_listed(request); }

std::string encode_logout_item(const LogoutRequest& request) { return encode_listed(request); }

}  // namespace velmoran
