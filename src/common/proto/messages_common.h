// The messages of the protobuf package `common`: values, graph elements, catalog records and
// the protobuf result table. Plain values: a copy copies every field and sub-message.
//
// Field order is tag order. Singular fields are plain members (absent reads as zero, false
// or empty); fields with explicit presence and message-typed fields are std::optional;
// repeated fields are vectors in wire order. Fields of protobuf type `bytes` are std::string
// holding the bytes unchecked; `string` fields always hold valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/proto/messages_box.h"

namespace velmoran {

struct VidMsg {
  std::uint64_t id_int = 0;
  std::string label;
  friend bool operator==(const VidMsg&, const VidMsg&) = default;
};

// Tag 4 is not used.
struct EidMsg {
  std::optional<VidMsg> src_vid;
  std::optional<VidMsg> dst_vid;
  std::string label;
  std::int64_t ts = 0;
  friend bool operator==(const EidMsg&, const EidMsg&) = default;
};

struct SubPathMsg {
  std::optional<EidMsg> eid;
  std::optional<VidMsg> dst_vid;
  friend bool operator==(const SubPathMsg&, const SubPathMsg&) = default;
};

struct PathMsg {
  std::optional<VidMsg> src_vid;
  std::vector<SubPathMsg> sub_paths;
  friend bool operator==(const PathMsg&, const PathMsg&) = default;
};

struct GraphMsg {
  std::uint32_t graph_id = 0;
  std::string graph_name;
  std::string charset_name;
  std::string collate_name;
  std::string comment;
  std::uint64_t create_time = 0;
  std::uint32_t partition_number = 0;
  std::uint32_t replica_number = 0;
  std::string status;
  std::int32_t version = 0;
  friend bool operator==(const GraphMsg&, const GraphMsg&) = default;
};

struct IndexPropertyMsg {
  std::uint32_t property_id = 0;
  std::string property_name;
  std::optional<std::string> property_path;
  bool unique = false;
  friend bool operator==(const IndexPropertyMsg&, const IndexPropertyMsg&) = default;
};

struct IndexSchemaMsg {
  std::uint32_t index_id = 0;
  std::string index_name;
  std::string index_type;
  std::uint32_t composited_gid = 0;
  std::vector<IndexPropertyMsg> properties;
  std::string status;
  std::uint32_t type_id = 0;
  bool unique = false;
  std::int32_t version = 0;
  bool is_fulltext = false;
  std::optional<std::string> v_index_type;
  bool is_primary_key = false;
  friend bool operator==(const IndexSchemaMsg&, const IndexSchemaMsg&) = default;
};

struct VertexTypePairMsg {
  std::uint32_t from_id = 0;
  std::uint32_t to_id = 0;
  std::string status;
  std::optional<std::string> from_name;
  std::optional<std::string> to_name;
  friend bool operator==(const VertexTypePairMsg&, const VertexTypePairMsg&) = default;
};

struct PartitionSchemaMsg {
  std::string method;
  std::string column;
  friend bool operator==(const PartitionSchemaMsg&, const PartitionSchemaMsg&) = default;
};

// Payloads that hold values again; complete below.
struct ArrayMsg;
struct VertexMsg;
struct EdgeMsg;
struct PathWithProMsg;
struct VertexSchemaMsg;
struct EdgeSchemaMsg;

// The oneof `object` of `ValueMsg`. The variant index is the field's tag (1-20); index 0
// is the unset oneof. Every message payload is boxed.
using Object = std::variant<std::monostate,          // 0: unset
                            bool,                    // 1: ValueBool
                            std::string,             // 2: ValueStr (bytes, not checked)
                            float,                   // 3: ValueFloat
                            double,                  // 4: ValueDouble
                            std::int32_t,            // 5: ValueI32
                            std::int64_t,            // 6: ValueI64
                            std::uint64_t,           // 7: ValueU64
                            Box<ArrayMsg>,           // 8: ValueArray
                            Box<VidMsg>,             // 9: ValueVid
                            Box<VertexMsg>,          // 10: ValueVertex
                            Box<EdgeMsg>,            // 11: ValueEdge
                            Box<EidMsg>,             // 12: ValueEid
                            Box<PathMsg>,            // 13: ValuePath
                            Box<PathWithProMsg>,     // 14: ValuePathWithProperty
                            Box<GraphMsg>,           // 15: ValueGraphSchema
                            Box<VertexSchemaMsg>,    // 16: ValueVertexSchema
                            Box<EdgeSchemaMsg>,      // 17: ValueEdgeSchema
                            Box<IndexSchemaMsg>,     // 18: ValueIndexSchema
                            Box<VertexTypePairMsg>,  // 19: ValueVertexTypePair
                            std::uint32_t>;          // 20: ValueU32

// Variant indexes of `Object`, equal to the tags on the wire:
// std::get<ObjectTag::ValueI64>(object).
struct ObjectTag {
  enum : std::size_t {
    Unset = 0,
    ValueBool = 1,
    ValueStr = 2,
    ValueFloat = 3,
    ValueDouble = 4,
    ValueI32 = 5,
    ValueI64 = 6,
    ValueU64 = 7,
    ValueArray = 8,
    ValueVid = 9,
    ValueVertex = 10,
    ValueEdge = 11,
    ValueEid = 12,
    ValuePath = 13,
    ValuePathWithProperty = 14,
    ValueGraphSchema = 15,
    ValueVertexSchema = 16,
    ValueEdgeSchema = 17,
    ValueIndexSchema = 18,
    ValueVertexTypePair = 19,
    ValueU32 = 20,
  };
};

// "ValueBool" ... "ValueU32" for the tags 1-20; the empty text for the unset oneof.
std::string_view object_variant_name(std::size_t tag);
// The twenty variant names in tag order, "ValueBool" first.
std::span<const std::string_view> object_variant_names();

struct ValueMsg {
  Object object;
  bool has_object() const { return object.index() != ObjectTag::Unset; }
  friend bool operator==(const ValueMsg&, const ValueMsg&) = default;
};

struct ArrayMsg {
  std::vector<ValueMsg> value;
  friend bool operator==(const ArrayMsg&, const ArrayMsg&) = default;
};

struct VertexMsg {
  std::optional<VidMsg> vid;
  std::vector<ValueMsg> properties;
  friend bool operator==(const VertexMsg&, const VertexMsg&) = default;
};

struct EdgeMsg {
  std::optional<EidMsg> eid;
  std::vector<ValueMsg> properties;
  friend bool operator==(const EdgeMsg&, const EdgeMsg&) = default;
};

struct PathWithProMsg {
  std::optional<PathMsg> path;
  std::vector<ValueMsg> properties;
  friend bool operator==(const PathWithProMsg&, const PathWithProMsg&) = default;
};

struct PropertyMsg {
  std::uint32_t property_id = 0;
  std::string property_name;
  std::string property_type;
  std::uint32_t type_length = 0;
  bool nullable = false;
  bool primary_key = false;
  std::optional<ValueMsg> default_value;
  std::int32_t index_num = 0;
  std::int32_t order = 0;
  std::string comment;
  bool is_unique = false;
  bool is_full_text = false;
  std::optional<std::string> v_index_type;
  bool is_oid = false;
  friend bool operator==(const PropertyMsg&, const PropertyMsg&) = default;
};

struct VertexSchemaMsg {
  std::uint32_t composited_gid = 0;
  std::uint32_t vertex_type_id = 0;
  std::string vertex_type_name;
  std::int32_t schema_version = 0;
  std::int32_t data_version = 0;
  std::string status;
  std::string key_type;
  std::uint32_t key_length = 0;
  std::vector<PropertyMsg> properties;
  std::optional<PartitionSchemaMsg> partition_schema;
  bool temporal = false;
  std::string comment;
  std::vector<IndexSchemaMsg> indexes;
  friend bool operator==(const VertexSchemaMsg&, const VertexSchemaMsg&) = default;
};

struct EdgeSchemaMsg {
  std::uint32_t composited_gid = 0;
  std::uint32_t edge_type_id = 0;
  std::string edge_type_name;
  std::int32_t schema_version = 0;
  std::int32_t data_version = 0;
  std::string status;
  std::vector<PropertyMsg> properties;
  std::vector<VertexTypePairMsg> vertex_type_pair;
  std::optional<PartitionSchemaMsg> partition_schema;
  bool temporal = false;
  std::string comment;
  std::vector<IndexSchemaMsg> indexes;
  std::optional<std::string> temporal_unit;
  std::optional<std::uint64_t> temporal_epoch;
  friend bool operator==(const EdgeSchemaMsg&, const EdgeSchemaMsg&) = default;
};

// The field tags of DataSetMsg: DataSetMsgTag::Row.
struct DataSetMsgTag {
  enum : std::uint32_t { Header = 1, Row = 2, Count = 3 };
};

// A protobuf result table.
struct DataSetMsg {
  std::vector<std::string> header;  // column names in column order
  std::vector<ArrayMsg> row;        // one per row; `value` holds its cells in column order
  std::vector<std::int32_t> count;  // kept, never read
  friend bool operator==(const DataSetMsg&, const DataSetMsg&) = default;
};

}  // namespace velmoran
