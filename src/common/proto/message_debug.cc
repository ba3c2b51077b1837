#include "common/proto/message_debug.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/proto/debug_writer.h"
#include "common/proto/message_debug_internal.h"
#include "common/proto/print_nesting.h"

namespace velmoran {
namespace {

// Walks a message in field order and hands each item to the writer. Every message entered
// takes one level of the budget, so the walk is as shallow as the decoder's nesting.
class DebugPrinter {
 public:
  // `budget`: the message printed plus the levels the decoder allows below it.
  DebugPrinter(std::string& out, bool pretty, int budget = kPrintNestingLimit + 1)
      : writer_(out, pretty), budget_(budget) {}

  void item(bool value) { writer_.boolean(value); }
  void item(std::uint32_t value) { writer_.number(std::uint64_t{value}); }
  void item(std::uint64_t value) { writer_.number(value); }
  void item(std::int32_t value) { writer_.number(std::int64_t{value}); }
  void item(std::int64_t value) { writer_.number(value); }
  void item(const std::string& value) { writer_.text(value); }

  template <typename T>
  void item(const std::optional<T>& value) {
    if (!value) return writer_.word("None");
    writer_.begin_tuple("Some");
    item(*value);
    writer_.end_tuple();
  }

  template <typename T>
  void item(const std::vector<T>& values) {
    writer_.begin_list();
    for (const T& value : values) {
      writer_.element();
      item(value);
    }
    writer_.end_list();
  }

  void item(const VidMsg& m) {
    record("VidMsg", [&] {
      field("id_int", m.id_int);
      field("label", m.label);
    });
  }

  void item(const EidMsg& m) {
    record("EidMsg", [&] {
      field("src_vid", m.src_vid);
      field("dst_vid", m.dst_vid);
      field("label", m.label);
      field("ts", m.ts);
    });
  }

  void item(const VertexMsg& m) {
    record("VertexMsg", [&] {
      field("vid", m.vid);
      field("properties", m.properties);
    });
  }

  void item(const EdgeMsg& m) {
    record("EdgeMsg", [&] {
      field("eid", m.eid);
      field("properties", m.properties);
    });
  }

  void item(const SubPathMsg& m) {
    record("SubPathMsg", [&] {
      field("eid", m.eid);
      field("dst_vid", m.dst_vid);
    });
  }

  void item(const PathMsg& m) {
    record("PathMsg", [&] {
      field("src_vid", m.src_vid);
      field("sub_paths", m.sub_paths);
    });
  }

  void item(const PathWithProMsg& m) {
    record("PathWithProMsg", [&] {
      field("path", m.path);
      field("properties", m.properties);
    });
  }

  void item(const ArrayMsg& m) {
    record("ArrayMsg", [&] { field("value", m.value); });
  }

  void item(const ValueMsg& m) {
    record("ValueMsg", [&] {
      writer_.field("object");
      if (!m.has_object()) return writer_.word("None");
      writer_.begin_tuple("Some");
      object(m.object);
      writer_.end_tuple();
    });
  }

  void item(const GraphMsg& m) {
    record("GraphMsg", [&] {
      field("graph_id", m.graph_id);
      field("graph_name", m.graph_name);
      field("charset_name", m.charset_name);
      field("collate_name", m.collate_name);
      field("comment", m.comment);
      field("create_time", m.create_time);
      field("partition_number", m.partition_number);
      field("replica_number", m.replica_number);
      field("status", m.status);
      field("version", m.version);
    });
  }

  void item(const PropertyMsg& m) {
    record("PropertyMsg", [&] {
      field("property_id", m.property_id);
      field("property_name", m.property_name);
      field("property_type", m.property_type);
      field("type_length", m.type_length);
      field("nullable", m.nullable);
      field("primary_key", m.primary_key);
      field("default_value", m.default_value);
      field("index_num", m.index_num);
      field("order", m.order);
      field("comment", m.comment);
      field("is_unique", m.is_unique);
      field("is_full_text", m.is_full_text);
      field("v_index_type", m.v_index_type);
      field("is_oid", m.is_oid);
    });
  }

  void item(const VertexSchemaMsg& m) {
    record("VertexSchemaMsg", [&] {
      field("composited_gid", m.composited_gid);
      field("vertex_type_id", m.vertex_type_id);
      field("vertex_type_name", m.vertex_type_name);
      field("schema_version", m.schema_version);
      field("data_version", m.data_version);
      field("status", m.status);
      field("key_type", m.key_type);
      field("key_length", m.key_length);
      field("properties", m.properties);
      field("partition_schema", m.partition_schema);
      field("temporal", m.temporal);
      field("comment", m.comment);
      field("indexes", m.indexes);
    });
  }

  void item(const EdgeSchemaMsg& m) {
    record("EdgeSchemaMsg", [&] {
      field("composited_gid", m.composited_gid);
      field("edge_type_id", m.edge_type_id);
      field("edge_type_name", m.edge_type_name);
      field("schema_version", m.schema_version);
      field("data_version", m.data_version);
      field("status", m.status);
      field("properties", m.properties);
      field("vertex_type_pair", m.vertex_type_pair);
      field("partition_schema", m.partition_schema);
      field("temporal", m.temporal);
      field("comment", m.comment);
      field("indexes", m.indexes);
      field("temporal_unit", m.temporal_unit);
      field("temporal_epoch", m.temporal_epoch);
    });
  }

  void item(const IndexSchemaMsg& m) {
    record("IndexSchemaMsg", [&] {
      field("index_id", m.index_id);
      field("index_name", m.index_name);
      field("index_type", m.index_type);
      field("composited_gid", m.composited_gid);
      field("properties", m.properties);
      field("status", m.status);
      field("type_id", m.type_id);
      field("unique", m.unique);
      field("version", m.version);
      field("is_fulltext", m.is_fulltext);
      field("v_index_type", m.v_index_type);
      field("is_primary_key", m.is_primary_key);
    });
  }

  void item(const IndexPropertyMsg& m) {
    record("IndexPropertyMsg", [&] {
      field("property_id", m.property_id);
      field("property_name", m.property_name);
      field("property_path", m.property_path);
      field("unique", m.unique);
    });
  }

  void item(const VertexTypePairMsg& m) {
    record("VertexTypePairMsg", [&] {
      field("from_id", m.from_id);
      field("to_id", m.to_id);
      field("status", m.status);
      field("from_name", m.from_name);
      field("to_name", m.to_name);
    });
  }

  void item(const PartitionSchemaMsg& m) {
    record("PartitionSchemaMsg", [&] {
      field("method", m.method);
      field("column", m.column);
    });
  }

  // The variant as a tuple of its name around its payload; the bytes of ValueStr as a list
  // of numbers, since they need not be text.
  void object(const Object& value) {
    if (value.index() == kObjectUnset) return writer_.word("None");
    writer_.begin_tuple(object_variant_name(value.index()));
    std::visit([&](const auto& payload) { object_payload(payload); }, value);
    writer_.end_tuple();
  }

 private:
  void object_payload(std::monostate) {}
  void object_payload(float value) { writer_.float32(value); }
  void object_payload(double value) { writer_.float64(value); }
  void object_payload(const std::string& bytes) {
    writer_.begin_list();
    for (char byte : bytes) {
      writer_.element();
      writer_.number(std::uint64_t{static_cast<unsigned char>(byte)});
    }
    writer_.end_list();
  }
  template <typename T>
  void object_payload(const Box<T>& message) {
    item(*message);
  }
  template <typename T>
  void object_payload(const T& scalar) {
    item(scalar);
  }

  template <typename T>
  void field(std::string_view name, const T& value) {
    writer_.field(name);
    item(value);
  }

  template <typename Fields>
  void record(std::string_view name, Fields fields) {
    if (budget_ == 0) return writer_.word("...");
    --budget_;
    writer_.begin_record(name);
    fields();
    writer_.end_record();
    ++budget_;
  }

  DebugWriter writer_;
  int budget_;
};

template <typename Message>
void append_debug(std::string& out, const Message& message, bool pretty,
                  int budget = kPrintNestingLimit + 1) {
  DebugPrinter(out, pretty, budget).item(message);
}

}  // namespace

void append_message_debug(std::string& out, const VidMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const EidMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const VertexMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const EdgeMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const SubPathMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const PathMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const PathWithProMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const ArrayMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const ValueMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const GraphMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const PropertyMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const VertexSchemaMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const EdgeSchemaMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const IndexSchemaMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const IndexPropertyMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const VertexTypePairMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}
void append_message_debug(std::string& out, const PartitionSchemaMsg& message, bool pretty) {
  append_debug(out, message, pretty);
}

void append_message_debug_within(std::string& out, const GraphMsg& message, bool pretty,
                                 int budget) {
  append_debug(out, message, pretty, budget);
}
void append_message_debug_within(std::string& out, const VertexSchemaMsg& message, bool pretty,
                                 int budget) {
  append_debug(out, message, pretty, budget);
}
void append_message_debug_within(std::string& out, const EdgeSchemaMsg& message, bool pretty,
                                 int budget) {
  append_debug(out, message, pretty, budget);
}
void append_message_debug_within(std::string& out, const IndexSchemaMsg& message, bool pretty,
                                 int budget) {
  append_debug(out, message, pretty, budget);
}
void append_message_debug_within(std::string& out, const VertexTypePairMsg& message, bool pretty,
                                 int budget) {
  append_debug(out, message, pretty, budget);
}

void append_value_object_debug(std::string& out, const Object& object, bool pretty) {
  DebugPrinter(out, pretty).object(object);
}

std::string value_object_debug(const Object& object, bool pretty) {
  std::string out;
  append_value_object_debug(out, object, pretty);
  return out;
}

}  // namespace velmoran
