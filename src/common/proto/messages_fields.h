// The one field list of each message outside the catalog (whose lists are in
// catalog_fields.h): the protobuf result table, the answers the client decodes and the
// requests it encodes. Member and protobuf field number, in tag order; the merges of the
// answers and the encoders of the requests walk these lists, so a field's number is written
// once. A field's name is its member's name, and how it is read or written follows from the
// member's type; a list that does not name every member of its message fails to compile.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "common/proto/listed_field.h"
#include "common/proto/messages_common.h"
#include "common/proto/messages_query.h"

// The messages merged by their lists (messages_decode_internal.h), as X(message).
#define VELMORAN_DECODED_MESSAGES(X) \
  X(DataSetMsg)                      \
  X(ComputeNode)                     \
  X(LoginResponse)                   \
  X(ClientResponse)                  \
  X(ClientAnswer)                    \
  X(LogoutResponse)

namespace velmoran {

// What a std::string member holds: a `string` (checked to be UTF-8 when read) or `bytes`
// (taken as they are).
enum class TextForm : std::uint8_t { Utf8, Bytes };

template <auto Member, TextForm Form = TextForm::Utf8>
struct MessageField : ListedField<Member> {
  static constexpr TextForm text_form = Form;
};

// The list of message M: `name`, as failures and the .proto files name it, and the tuple
// `fields`.
template <typename M>
struct MessageFields;

template <typename M>
concept ListedMessage = FieldList<MessageFields<M>>;

// Calls `visit(field)` for each field in tag order.
template <ListedMessage M, typename Visit>
constexpr void for_each_message_field(Visit&& visit) {
  for_each_listed_field<MessageFields<M>>(visit);
}

// The field numbers of the entry message that a map<string, string> is on the wire.
struct MapEntryTag {
  enum : std::uint32_t { Key = 1, Value = 2 };
};

}  // namespace velmoran

#define VELMORAN_MESSAGE_FIELD(message, member, tag) \
  ::velmoran::MessageField<&message::member> {       \
    { {#member}, tag }                               \
  }
#define VELMORAN_MESSAGE_BYTES_FIELD(message, member, tag)                  \
  ::velmoran::MessageField<&message::member, ::velmoran::TextForm::Bytes> { \
    { {#member}, tag }                                                      \
  }

#define VELMORAN_MESSAGE_LIST(message, message_name, ...)         \
  struct MessageFields<message> {                                 \
    VELMORAN_FIELD_LIST_BODY(message, message_name, __VA_ARGS__); \
  }

namespace velmoran {

#define VELMORAN_ROW(message, member, tag) VELMORAN_MESSAGE_FIELD(message, member, tag)
#define VELMORAN_BYTES_ROW(message, member, tag) VELMORAN_MESSAGE_BYTES_FIELD(message, member, tag)

template <>
VELMORAN_MESSAGE_LIST(DataSetMsg, "DataSetMsg",
                      VELMORAN_ROW(DataSetMsg, header, DataSetMsgTag::Header),
                      VELMORAN_ROW(DataSetMsg, row, DataSetMsgTag::Row),
                      VELMORAN_ROW(DataSetMsg, count, DataSetMsgTag::Count));

template <>
VELMORAN_MESSAGE_LIST(ComputeNode, "ComputeNode", VELMORAN_ROW(ComputeNode, id, 1),
                      VELMORAN_ROW(ComputeNode, name, 2), VELMORAN_ROW(ComputeNode, ip, 3),
                      VELMORAN_ROW(ComputeNode, address, 4),
                      VELMORAN_ROW(ComputeNode, raft_address, 5),
                      VELMORAN_ROW(ComputeNode, label, 6),
                      VELMORAN_ROW(ComputeNode, node_status, 7));

template <>
VELMORAN_MESSAGE_LIST(LoginResponse, "LoginResponse", VELMORAN_ROW(LoginResponse, success, 1),
                      VELMORAN_ROW(LoginResponse, session_id, 2),
                      VELMORAN_ROW(LoginResponse, graph_id, 3),
                      VELMORAN_ROW(LoginResponse, graph_name, 4),
                      VELMORAN_ROW(LoginResponse, nodes, 5));

// The answer's data set decoded or kept as bytes: one list, one name.
template <typename DataSet>
VELMORAN_MESSAGE_LIST(BasicClientResponse<DataSet>, "ClientResponse",
                      VELMORAN_ROW(BasicClientResponse<DataSet>, state, 1),
                      VELMORAN_ROW(BasicClientResponse<DataSet>, result, 2),
                      VELMORAN_ROW(BasicClientResponse<DataSet>, session_id, 3),
                      VELMORAN_BYTES_ROW(BasicClientResponse<DataSet>, data, 4),
                      VELMORAN_ROW(BasicClientResponse<DataSet>, stmt_id, 5),
                      VELMORAN_BYTES_ROW(BasicClientResponse<DataSet>, meta, 6),
                      VELMORAN_BYTES_ROW(BasicClientResponse<DataSet>, client_info, 7));

template <>
VELMORAN_MESSAGE_LIST(LogoutResponse, "LogoutResponse", VELMORAN_ROW(LogoutResponse, status, 1),
                      VELMORAN_ROW(LogoutResponse, msg, 2));

template <>
VELMORAN_MESSAGE_LIST(LoginRequest, "LoginRequest", VELMORAN_ROW(LoginRequest, user, 1),
                      VELMORAN_ROW(LoginRequest, password, 2),
                      VELMORAN_ROW(LoginRequest, graph_id, 3),
                      VELMORAN_ROW(LoginRequest, graph_name, 4),
                      VELMORAN_ROW(LoginRequest, login_option, 5),
                      VELMORAN_ROW(LoginRequest, no_auth, 6));

template <>
VELMORAN_MESSAGE_LIST(ClientRequest, "ClientRequest", VELMORAN_ROW(ClientRequest, graph_id, 1),
                      VELMORAN_ROW(ClientRequest, statement, 2),
                      VELMORAN_ROW(ClientRequest, parameters, 3),
                      VELMORAN_ROW(ClientRequest, session_id, 4),
                      VELMORAN_ROW(ClientRequest, query_option, 5),
                      VELMORAN_ROW(ClientRequest, batch_size, 6),
                      VELMORAN_ROW(ClientRequest, stmt_id, 7));

template <>
VELMORAN_MESSAGE_LIST(LogoutRequest, "LogoutRequest", VELMORAN_ROW(LogoutRequest, session_id, 1));

#undef VELMORAN_BYTES_ROW
#undef VELMORAN_ROW

}  // namespace velmoran
