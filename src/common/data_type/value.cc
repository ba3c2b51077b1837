/*
 * Implements value ownership: kind names from the kinds list, moves that hand over the payload
 * word, destruction that frees only boxed payloads, and deep copies. clone_value dispatches
 * through a per-kind table to clone_of_kind, which rebuilds the payload with clone_payload;
 * payloads holding nested values recurse back into clone_values.
 */
#include "common/data_type/value.h"

#include <array>
#include <utility>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/proto/messages.h"

namespace velmoran {
namespace {

static_assert(sizeof(Value) == 16, "a value is its kind and one payload word");

constexpr std::array<std::string_view, kValueKindCount> kValueKindNames = {
#define VELMORAN_VALUE_KIND(name, payload_type, is_boxed, member) #name,
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND
};

// These exact overloads are preferred over the template below, so payloads holding move-only
// values deep-copy them through clone_values instead of being copied.
std::vector<Value> clone_payload(const std::vector<Value>& values) { return clone_values(values); }
Vertex clone_payload(const Vertex& vertex) { return clone_vertex(vertex); }
Edge clone_payload(const Edge& edge) { return clone_edge(edge); }
PathWithProperty clone_payload(const PathWithProperty& path) {
  return clone_path_with_property(path);
}
// Every other payload owns no value, so its copy is already deep.
template <typename T>
T clone_payload(const T& payload) {
  return payload;
}

template <ValueKind K>
void delete_box_of(const ValueWord& word) {
  if constexpr (ValuePayload<K>::boxed) delete static_cast<ValuePayloadType<K>*>(word.box);
}

template <std::size_t... I>
void delete_box(ValueKind kind, const ValueWord& word, std::index_sequence<I...>) {
  constexpr auto kind_of = [](std::size_t index) { return static_cast<ValueKind>(index); };
  (void)((kind == kind_of(I) ? (delete_box_of<kind_of(I)>(word), true) : false) || ...);
}

template <ValueKind K>
Value clone_of_kind(const Value& value) {
  return Value::make<K>(clone_payload(value.get<K>()));
}

// One small function per kind, chosen by table, keeps the frame of each nesting level of a
// deep copy small.
template <std::size_t... I>
constexpr std::array<Value (*)(const Value&), kValueKindCount> clone_table(
    std::index_sequence<I...>) {
  return {&clone_of_kind<static_cast<ValueKind>(I)>...};
}

constexpr auto kCloneByKind = clone_table(std::make_index_sequence<kValueKindCount>{});

}  // namespace

std::string_view value_kind_name(ValueKind kind) {
  return kValueKindNames[static_cast<std::size_t>(kind)];
}

std::span<const std::string_view, kValueKindCount> value_kind_names() { return kValueKindNames; }

Value::Value(Value&& other) noexcept : kind_(other.kind_), word_(other.word_) {
  // Leaving the source None with a zero word means its destructor frees nothing, so the box keeps
  // a single owner.
  other.kind_ = ValueKind::None;
  other.word_ = ValueWord();
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this check a self-move would release the box and then take back the freed pointer.
  if (this != &other) {
    release();
    kind_ = other.kind_;
    word_ = other.word_;
    other.kind_ = ValueKind::None;
    other.word_ = ValueWord();
  }
  return *this;
}

Value::~Value() { release(); }

void Value::release() {
  // The index sequence covers every kind, so whatever kind_ holds finds its deleter.
  delete_box(kind_, word_, std::make_index_sequence<kValueKindCount>{});
  kind_ = ValueKind::None;
  word_ = ValueWord();
}

Value clone_value(const Value& value) {
  return kCloneByKind[static_cast<std::size_t>(value.kind())](value);
}

std::vector<Value> clone_values(const std::vector<Value>& values) {
  std::vector<Value> copies;
  // Reserving once avoids moving already cloned values when the vector grows.
  copies.reserve(values.size());
  for (const Value& value : values) copies.push_back(clone_value(value));
  return copies;
}

Vertex clone_vertex(const Vertex& vertex) {
  return Vertex{vertex.vid, clone_values(vertex.properties)};
}

Edge clone_edge(const Edge& edge) { return Edge{edge.edge_id, clone_values(edge.properties)}; }

PathWithProperty clone_path_with_property(const PathWithProperty& path) {
  return PathWithProperty{path.path, clone_values(path.properties)};
}

}  // namespace velmoran
