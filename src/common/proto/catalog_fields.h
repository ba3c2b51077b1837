// The one field list of each catalog message of the package `common`: member and protobuf
// tag, in declaration order. The protobuf merge, the debug form and the MessagePack and JSON
// readers all walk these lists, so a field is written once.
//
// The position of a field in its list is its array position and integer key in the
// MessagePack and JSON forms; the tag is its protobuf field number. A field's name is its
// member's name, and its kind and presence follow from the member's type; a list that does
// not name every member of its message fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/codec/record_member.h"
#include "common/proto/listed_field.h"
#include "common/proto/messages_common.h"

// The values and the graph elements they may hold, then the schemas, each message once as
// X(message): the readers of each group are compiled in files of their own.
#define VELMORAN_CATALOG_VALUE_MESSAGES(X) \
  X(ValueMsg)                              \
  X(ArrayMsg)                              \
  X(VidMsg)                                \
  X(EidMsg)                                \
  X(VertexMsg)                             \
  X(EdgeMsg)                               \
  X(SubPathMsg)                            \
  X(PathMsg)                               \
  X(PathWithProMsg)
#define VELMORAN_CATALOG_SCHEMA_MESSAGES(X) \
  X(GraphMsg)                               \
  X(PropertyMsg)                            \
  X(IndexPropertyMsg)                       \
  X(VertexSchemaMsg)                        \
  X(EdgeSchemaMsg)                          \
  X(IndexSchemaMsg)                         \
  X(VertexTypePairMsg)                      \
  X(PartitionSchemaMsg)

// Every catalog message once, as X(message); the order carries no meaning.
#define VELMORAN_CATALOG_MESSAGES(X) \
  VELMORAN_CATALOG_VALUE_MESSAGES(X) VELMORAN_CATALOG_SCHEMA_MESSAGES(X)

namespace velmoran {

// What a field holds, in the words of the message declarations; an optional field has the
// kind of the value it may hold.
enum class FieldKind : std::uint8_t {
  UInt32,
  Int32,
  UInt64,
  Int64,
  Bool,
  Text,
  Message,
  MessageList,
  Oneof,  // the `object` of ValueMsg: tags 1-20, one per variant
};

enum class Presence : std::uint8_t {
  Required,  // must be given in the MessagePack and JSON forms
  Optional,  // may be left unset: message-typed fields, declared optional ones, the oneof
};

namespace catalog_detail {

template <typename T>
struct Unwrapped {
  using Type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
  using Type = T;
};

template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <typename T>
consteval FieldKind kind_of() {
  using V = typename Unwrapped<T>::Type;
  if constexpr (std::is_same_v<V, std::uint32_t>) return FieldKind::UInt32;
  if constexpr (std::is_same_v<V, std::int32_t>) return FieldKind::Int32;
  if constexpr (std::is_same_v<V, std::uint64_t>) return FieldKind::UInt64;
  if constexpr (std::is_same_v<V, std::int64_t>) return FieldKind::Int64;
  if constexpr (std::is_same_v<V, bool>) return FieldKind::Bool;
  if constexpr (std::is_same_v<V, std::string>) return FieldKind::Text;
  if constexpr (std::is_same_v<V, Object>) return FieldKind::Oneof;
  if constexpr (kIsVector<V>) return FieldKind::MessageList;
  if constexpr (std::is_class_v<V>) return FieldKind::Message;
}

template <typename T>
inline constexpr bool kMayBeUnset =
    std::is_same_v<T, Object> || !std::is_same_v<T, typename Unwrapped<T>::Type>;

}  // namespace catalog_detail

template <auto Member>
struct CatalogField : ListedField<Member> {
  using Type = typename ListedField<Member>::Type;
  static constexpr FieldKind kind = catalog_detail::kind_of<Type>();
  static constexpr Presence presence =
      catalog_detail::kMayBeUnset<Type> ? Presence::Optional : Presence::Required;

  // The oneof spans the tags of its variants; every other field has its own tag.
  constexpr bool has_tag(std::uint32_t wire_tag) const {
    if (kind == FieldKind::Oneof) {
      return wire_tag >= this->tag && wire_tag < this->tag + std::variant_size_v<Object> - 1;
    }
    return ListedField<Member>::has_tag(wire_tag);
  }
};

// The list of message M: `name` and the tuple `fields`.
template <typename M>
struct CatalogFields;

template <typename M>
concept CatalogMessage = FieldList<CatalogFields<M>>;

template <CatalogMessage M>
inline constexpr std::size_t kCatalogFieldCount =
    std::tuple_size_v<std::remove_cvref_t<decltype(CatalogFields<M>::fields)>>;

namespace catalog_detail {

template <CatalogMessage M>
struct StructText {
  static constexpr std::string_view kPrefix = "struct ";
  static constexpr auto kChars = [] {
    std::array<char, kPrefix.size() + CatalogFields<M>::name.size()> chars{};
    std::size_t at = 0;
    for (const char c : kPrefix) chars[at++] = c;
    for (const char c : CatalogFields<M>::name) chars[at++] = c;
    return chars;
  }();
};

}  // namespace catalog_detail

// "struct GraphMsg": what the readers expect where the message stands.
template <CatalogMessage M>
inline constexpr std::string_view kCatalogStructText{catalog_detail::StructText<M>::kChars.data(),
                                                     catalog_detail::StructText<M>::kChars.size()};

// The record layout of message M in one format (JsonRecordLayout, MsgpackRecordLayout): what
// its readers expect where it stands, and the table of its fields, each made by the format's
// FieldOf (field_table); the keyed forms may leave out the fields that may be unset.
template <CatalogMessage M, template <typename> class RecordLayout, template <auto> class FieldOf>
struct CatalogLayout {
  using Field = std::remove_const_t<typename decltype(RecordLayout<M>::fields)::element_type>;
  static constexpr auto kFields = field_table<Field, FieldOf>(
      CatalogFields<M>::fields, [](const auto& row) { return row.presence == Presence::Optional; });
  static constexpr RecordLayout<M> kRecord{kCatalogStructText<M>, kFields};
};

// Calls `visit(field)` for each field in declaration order.
template <CatalogMessage M, typename Visit>
constexpr void for_each_catalog_field(Visit&& visit) {
  for_each_listed_field<CatalogFields<M>>(visit);
}

// The position of the field named `key`, compared exactly; the field count when no field
// has that name.
template <CatalogMessage M>
constexpr std::size_t match_catalog_field(std::string_view key) {
  std::size_t position = 0;
  std::size_t found = kCatalogFieldCount<M>;
  for_each_catalog_field<M>([&](const auto& field) {
    if (found == kCatalogFieldCount<M> && field.name == key) found = position;
    ++position;
  });
  return found;
}

}  // namespace velmoran

// One row of a list; the field's name is its member's name.
#define VELMORAN_CATALOG_FIELD(message, member, tag) \
  ::velmoran::CatalogField<&message::member> {       \
    { {#member}, tag }                               \
  }

#define VELMORAN_CATALOG_LIST(message, ...)                   \
  template <>                                                 \
  struct CatalogFields<message> {                             \
    VELMORAN_FIELD_LIST_BODY(message, #message, __VA_ARGS__); \
  }

namespace velmoran {

#define VELMORAN_ROW(message, member, tag) VELMORAN_CATALOG_FIELD(message, member, tag)

VELMORAN_CATALOG_LIST(ValueMsg, VELMORAN_ROW(ValueMsg, object, 1));

VELMORAN_CATALOG_LIST(ArrayMsg, VELMORAN_ROW(ArrayMsg, value, 1));

VELMORAN_CATALOG_LIST(VidMsg, VELMORAN_ROW(VidMsg, id_int, 1), VELMORAN_ROW(VidMsg, label, 2));

VELMORAN_CATALOG_LIST(EidMsg, VELMORAN_ROW(EidMsg, src_vid, 1), VELMORAN_ROW(EidMsg, dst_vid, 2),
                      VELMORAN_ROW(EidMsg, label, 3), VELMORAN_ROW(EidMsg, ts, 5));

VELMORAN_CATALOG_LIST(VertexMsg, VELMORAN_ROW(VertexMsg, vid, 1),
                      VELMORAN_ROW(VertexMsg, properties, 2));

VELMORAN_CATALOG_LIST(EdgeMsg, VELMORAN_ROW(EdgeMsg, eid, 1), VELMORAN_ROW(EdgeMsg, properties, 2));

VELMORAN_CATALOG_LIST(SubPathMsg, VELMORAN_ROW(SubPathMsg, eid, 1),
                      VELMORAN_ROW(SubPathMsg, dst_vid, 2));

VELMORAN_CATALOG_LIST(PathMsg, VELMORAN_ROW(PathMsg, src_vid, 1),
                      VELMORAN_ROW(PathMsg, sub_paths, 2));

VELMORAN_CATALOG_LIST(PathWithProMsg, VELMORAN_ROW(PathWithProMsg, path, 1),
                      VELMORAN_ROW(PathWithProMsg, properties, 2));

VELMORAN_CATALOG_LIST(GraphMsg, VELMORAN_ROW(GraphMsg, graph_id, 1),
                      VELMORAN_ROW(GraphMsg, graph_name, 2),
                      VELMORAN_ROW(GraphMsg, charset_name, 3),
                      VELMORAN_ROW(GraphMsg, collate_name, 4), VELMORAN_ROW(GraphMsg, comment, 5),
                      VELMORAN_ROW(GraphMsg, create_time, 6),
                      VELMORAN_ROW(GraphMsg, partition_number, 7),
                      VELMORAN_ROW(GraphMsg, replica_number, 8), VELMORAN_ROW(GraphMsg, status, 9),
                      VELMORAN_ROW(GraphMsg, version, 10));

VELMORAN_CATALOG_LIST(
    PropertyMsg, VELMORAN_ROW(PropertyMsg, property_id, 1),
    VELMORAN_ROW(PropertyMsg, property_name, 2), VELMORAN_ROW(PropertyMsg, property_type, 3),
    VELMORAN_ROW(PropertyMsg, type_length, 4), VELMORAN_ROW(PropertyMsg, nullable, 5),
    VELMORAN_ROW(PropertyMsg, primary_key, 6), VELMORAN_ROW(PropertyMsg, default_value, 7),
    VELMORAN_ROW(PropertyMsg, index_num, 8), VELMORAN_ROW(PropertyMsg, order, 9),
    VELMORAN_ROW(PropertyMsg, comment, 10), VELMORAN_ROW(PropertyMsg, is_unique, 11),
    VELMORAN_ROW(PropertyMsg, is_full_text, 12), VELMORAN_ROW(PropertyMsg, v_index_type, 13),
    VELMORAN_ROW(PropertyMsg, is_oid, 14));

VELMORAN_CATALOG_LIST(IndexPropertyMsg, VELMORAN_ROW(IndexPropertyMsg, property_id, 1),
                      VELMORAN_ROW(IndexPropertyMsg, property_name, 2),
                      VELMORAN_ROW(IndexPropertyMsg, property_path, 3),
                      VELMORAN_ROW(IndexPropertyMsg, unique, 4));

VELMORAN_CATALOG_LIST(VertexSchemaMsg, VELMORAN_ROW(VertexSchemaMsg, composited_gid, 1),
                      VELMORAN_ROW(VertexSchemaMsg, vertex_type_id, 2),
                      VELMORAN_ROW(VertexSchemaMsg, vertex_type_name, 3),
                      VELMORAN_ROW(VertexSchemaMsg, schema_version, 4),
                      VELMORAN_ROW(VertexSchemaMsg, data_version, 5),
                      VELMORAN_ROW(VertexSchemaMsg, status, 6),
                      VELMORAN_ROW(VertexSchemaMsg, key_type, 7),
                      VELMORAN_ROW(VertexSchemaMsg, key_length, 8),
                      VELMORAN_ROW(VertexSchemaMsg, properties, 9),
                      VELMORAN_ROW(VertexSchemaMsg, partition_schema, 10),
                      VELMORAN_ROW(VertexSchemaMsg, temporal, 11),
                      VELMORAN_ROW(VertexSchemaMsg, comment, 12),
                      VELMORAN_ROW(VertexSchemaMsg, indexes, 13));

VELMORAN_CATALOG_LIST(
    EdgeSchemaMsg, VELMORAN_ROW(EdgeSchemaMsg, composited_gid, 1),
    VELMORAN_ROW(EdgeSchemaMsg, edge_type_id, 2), VELMORAN_ROW(EdgeSchemaMsg, edge_type_name, 3),
    VELMORAN_ROW(EdgeSchemaMsg, schema_version, 4), VELMORAN_ROW(EdgeSchemaMsg, data_version, 5),
    VELMORAN_ROW(EdgeSchemaMsg, status, 6), VELMORAN_ROW(EdgeSchemaMsg, properties, 7),
    VELMORAN_ROW(EdgeSchemaMsg, vertex_type_pair, 8),
    VELMORAN_ROW(EdgeSchemaMsg, partition_schema, 9), VELMORAN_ROW(EdgeSchemaMsg, temporal, 10),
    VELMORAN_ROW(EdgeSchemaMsg, comment, 11), VELMORAN_ROW(EdgeSchemaMsg, indexes, 12),
    VELMORAN_ROW(EdgeSchemaMsg, temporal_unit, 13),
    VELMORAN_ROW(EdgeSchemaMsg, temporal_epoch, 14));

VELMORAN_CATALOG_LIST(
    IndexSchemaMsg, VELMORAN_ROW(IndexSchemaMsg, index_id, 1),
    VELMORAN_ROW(IndexSchemaMsg, index_name, 2), VELMORAN_ROW(IndexSchemaMsg, index_type, 3),
    VELMORAN_ROW(IndexSchemaMsg, composited_gid, 4), VELMORAN_ROW(IndexSchemaMsg, properties, 5),
    VELMORAN_ROW(IndexSchemaMsg, status, 6), VELMORAN_ROW(IndexSchemaMsg, type_id, 7),
    VELMORAN_ROW(IndexSchemaMsg, unique, 8), VELMORAN_ROW(IndexSchemaMsg, version, 9),
    VELMORAN_ROW(IndexSchemaMsg, is_fulltext, 10), VELMORAN_ROW(IndexSchemaMsg, v_index_type, 11),
    VELMORAN_ROW(IndexSchemaMsg, is_primary_key, 12));

VELMORAN_CATALOG_LIST(VertexTypePairMsg, VELMORAN_ROW(VertexTypePairMsg, from_id, 1),
                      VELMORAN_ROW(VertexTypePairMsg, to_id, 2),
                      VELMORAN_ROW(VertexTypePairMsg, status, 3),
                      VELMORAN_ROW(VertexTypePairMsg, from_name, 4),
                      VELMORAN_ROW(VertexTypePairMsg, to_name, 5));

VELMORAN_CATALOG_LIST(PartitionSchemaMsg, VELMORAN_ROW(PartitionSchemaMsg, method, 1),
                      VELMORAN_ROW(PartitionSchemaMsg, column, 2));

#undef VELMORAN_ROW

}  // namespace velmoran
