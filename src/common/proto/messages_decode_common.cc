// Merges of the messages of the package `common`.
#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "common/proto/messages_decode_internal.h"

namespace velmoran {

DecodeResult<void> merge_field(VidMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "VidMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, id_int);
    VELMORAN_PROTO_FIELD(2, label);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(EidMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "EidMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, src_vid);
    VELMORAN_PROTO_FIELD(2, dst_vid);
    VELMORAN_PROTO_FIELD(3, label);
    VELMORAN_PROTO_FIELD(5, ts);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(SubPathMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "SubPathMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, eid);
    VELMORAN_PROTO_FIELD(2, dst_vid);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(PathMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "PathMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, src_vid);
    VELMORAN_PROTO_FIELD(2, sub_paths);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(GraphMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "GraphMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, graph_id);
    VELMORAN_PROTO_FIELD(2, graph_name);
    VELMORAN_PROTO_FIELD(3, charset_name);
    VELMORAN_PROTO_FIELD(4, collate_name);
    VELMORAN_PROTO_FIELD(5, comment);
    VELMORAN_PROTO_FIELD(6, create_time);
    VELMORAN_PROTO_FIELD(7, partition_number);
    VELMORAN_PROTO_FIELD(8, replica_number);
    VELMORAN_PROTO_FIELD(9, status);
    VELMORAN_PROTO_FIELD(10, version);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(IndexPropertyMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "IndexPropertyMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, property_id);
    VELMORAN_PROTO_FIELD(2, property_name);
    VELMORAN_PROTO_FIELD(3, property_path);
    VELMORAN_PROTO_FIELD(4, unique);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(IndexSchemaMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "IndexSchemaMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, index_id);
    VELMORAN_PROTO_FIELD(2, index_name);
    VELMORAN_PROTO_FIELD(3, index_type);
    VELMORAN_PROTO_FIELD(4, composited_gid);
    VELMORAN_PROTO_FIELD(5, properties);
    VELMORAN_PROTO_FIELD(6, status);
    VELMORAN_PROTO_FIELD(7, type_id);
    VELMORAN_PROTO_FIELD(8, unique);
    VELMORAN_PROTO_FIELD(9, version);
    VELMORAN_PROTO_FIELD(10, is_fulltext);
    VELMORAN_PROTO_FIELD(11, v_index_type);
    VELMORAN_PROTO_FIELD(12, is_primary_key);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(VertexTypePairMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "VertexTypePairMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, from_id);
    VELMORAN_PROTO_FIELD(2, to_id);
    VELMORAN_PROTO_FIELD(3, status);
    VELMORAN_PROTO_FIELD(4, from_name);
    VELMORAN_PROTO_FIELD(5, to_name);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(PartitionSchemaMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "PartitionSchemaMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, method);
    VELMORAN_PROTO_FIELD(2, column);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(ValueMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  if (key.tag < kValueBool || key.tag > kValueU32) return reader.skip_field(key, budget);
  return in_field(merge_value_object(msg.object, reader, key, budget), "ValueMsg", "object");
}

DecodeResult<void> merge_field(ArrayMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "ArrayMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, value);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(VertexMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "VertexMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, vid);
    VELMORAN_PROTO_FIELD(2, properties);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(EdgeMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "EdgeMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, eid);
    VELMORAN_PROTO_FIELD(2, properties);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(PathWithProMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "PathWithProMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, path);
    VELMORAN_PROTO_FIELD(2, properties);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(PropertyMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "PropertyMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, property_id);
    VELMORAN_PROTO_FIELD(2, property_name);
    VELMORAN_PROTO_FIELD(3, property_type);
    VELMORAN_PROTO_FIELD(4, type_length);
    VELMORAN_PROTO_FIELD(5, nullable);
    VELMORAN_PROTO_FIELD(6, primary_key);
    VELMORAN_PROTO_FIELD(7, default_value);
    VELMORAN_PROTO_FIELD(8, index_num);
    VELMORAN_PROTO_FIELD(9, order);
    VELMORAN_PROTO_FIELD(10, comment);
    VELMORAN_PROTO_FIELD(11, is_unique);
    VELMORAN_PROTO_FIELD(12, is_full_text);
    VELMORAN_PROTO_FIELD(13, v_index_type);
    VELMORAN_PROTO_FIELD(14, is_oid);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(VertexSchemaMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "VertexSchemaMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, composited_gid);
    VELMORAN_PROTO_FIELD(2, vertex_type_id);
    VELMORAN_PROTO_FIELD(3, vertex_type_name);
    VELMORAN_PROTO_FIELD(4, schema_version);
    VELMORAN_PROTO_FIELD(5, data_version);
    VELMORAN_PROTO_FIELD(6, status);
    VELMORAN_PROTO_FIELD(7, key_type);
    VELMORAN_PROTO_FIELD(8, key_length);
    VELMORAN_PROTO_FIELD(9, properties);
    VELMORAN_PROTO_FIELD(10, partition_schema);
    VELMORAN_PROTO_FIELD(11, temporal);
    VELMORAN_PROTO_FIELD(12, comment);
    VELMORAN_PROTO_FIELD(13, indexes);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(EdgeSchemaMsg& msg, ProtobufReader& reader, FieldKey key,
                               int budget) {
  constexpr std::string_view kMessage = "EdgeSchemaMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, composited_gid);
    VELMORAN_PROTO_FIELD(2, edge_type_id);
    VELMORAN_PROTO_FIELD(3, edge_type_name);
    VELMORAN_PROTO_FIELD(4, schema_version);
    VELMORAN_PROTO_FIELD(5, data_version);
    VELMORAN_PROTO_FIELD(6, status);
    VELMORAN_PROTO_FIELD(7, properties);
    VELMORAN_PROTO_FIELD(8, vertex_type_pair);
    VELMORAN_PROTO_FIELD(9, partition_schema);
    VELMORAN_PROTO_FIELD(10, temporal);
    VELMORAN_PROTO_FIELD(11, comment);
    VELMORAN_PROTO_FIELD(12, indexes);
    VELMORAN_PROTO_FIELD(13, temporal_unit);
    VELMORAN_PROTO_FIELD(14, temporal_epoch);
    default:
      return reader.skip_field(key, budget);
  }
}

DecodeResult<void> merge_field(DataSetMsg& msg, ProtobufReader& reader, FieldKey key, int budget) {
  constexpr std::string_view kMessage = "DataSetMsg";
  switch (key.tag) {
    VELMORAN_PROTO_FIELD(1, header);
    VELMORAN_PROTO_FIELD(2, row);
    VELMORAN_PROTO_FIELD(3, count);
    default:
      return reader.skip_field(key, budget);
  }
}

namespace {

template <std::size_t Tag, typename Payload>
DecodeResult<void> merge_payload(ProtobufReader& reader, WireType type, int budget,
                                 Payload& payload) {
  if constexpr (Tag == kValueStr) {
    return merge_bytes(reader, type, payload);
  } else {
    return merge_value(reader, type, budget, payload);
  }
}

template <std::size_t Tag>
DecodeResult<void> merge_variant(Object& object, ProtobufReader& reader, WireType type,
                                 int budget) {
  if (object.index() == Tag) return merge_payload<Tag>(reader, type, budget, std::get<Tag>(object));
  std::variant_alternative_t<Tag, Object> payload{};
  TRY(merge_payload<Tag>(reader, type, budget, payload));
  object.template emplace<Tag>(std::move(payload));
  return {};
}

using VariantMerge = DecodeResult<void> (*)(Object&, ProtobufReader&, WireType, int);

template <std::size_t... Index>
constexpr std::array<VariantMerge, sizeof...(Index)> variant_merges(std::index_sequence<Index...>) {
  return {&merge_variant<Index + 1>...};
}

// Indexed by tag - 1.
constexpr auto kVariantMerges =
    variant_merges(std::make_index_sequence<std::variant_size_v<Object> - 1>());

}  // namespace

DecodeResult<void> merge_value_object(Object& object, ProtobufReader& reader, FieldKey key,
                                      int budget) {
  return kVariantMerges[key.tag - 1](object, reader, key.wire_type, budget);
}

}  // namespace velmoran
