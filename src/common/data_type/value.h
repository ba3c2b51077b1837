// The value model: one tagged value of 37 kinds. Kinds whose payload fits in 64 bits hold it in
// place; all others own their payload through a pointer, so a value is two words whatever its
// kind and a list of values is one contiguous array.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmoran {

// The kinds, in the order of their variant indexes on the wire (value_kinds.def).
enum class ValueKind : std::uint8_t {
#define VELMORAN_VALUE_KIND(name, payload_type, is_boxed, member) name,
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND
};

inline constexpr std::size_t kValueKindCount = 0
#define VELMORAN_VALUE_KIND(name, payload_type, is_boxed, member) +1
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND
    ;
static_assert(kValueKindCount == 37, "the wire format of Value has 37 variants");

// The variant name of a kind, e.g. "UInt64".
std::string_view value_kind_name(ValueKind kind);
// The variant names of all kinds, in kind order.
std::span<const std::string_view, kValueKindCount> value_kind_names();

class Value;
struct Vertex;
struct EdgeKey;
struct Edge;
struct Path;
struct PathWithProperty;
struct UuidValue;
struct BlobValue;
struct JsonValue;
struct GeometryValue;
template <typename T>
struct ArrayValue;
struct StringArrayValue;
struct BigDecimalValue;
struct GraphMsg;
struct VertexSchemaMsg;
struct EdgeSchemaMsg;
struct IndexSchemaMsg;
struct VertexTypePairMsg;

// A vertex key: the whole 64-bit identity of a vertex (see packed_keys.h for its fields).
struct VertexKey {
  std::uint64_t id = 0;
  friend bool operator==(const VertexKey&, const VertexKey&) = default;
};

// The one payload word of a value: an in-place payload, or the pointer to the boxed one.
union ValueWord {
  constexpr ValueWord() : u64(0) {}
  std::monostate none;
  std::uint8_t byte;
  bool boolean;
  std::int64_t i64;
  std::int32_t i32;
  std::uint64_t u64;
  std::uint32_t u32;
  float f32;
  double f64;
  VertexKey vertex_key;
  void* box;
};

// The payload type of each kind, whether it is boxed, and its place in the word.
template <ValueKind K>
struct ValuePayload;

#define VELMORAN_VALUE_KIND(kind, payload_type, is_boxed, member)          \
  template <>                                                              \
  struct ValuePayload<ValueKind::kind> {                                   \
    using type = payload_type;                                             \
    static constexpr bool boxed = is_boxed;                                \
    static auto& slot(ValueWord& word) { return word.member; }             \
    static const auto& slot(const ValueWord& word) { return word.member; } \
  };
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND

template <ValueKind K>
using ValuePayloadType = typename ValuePayload<K>::type;

// A value. Move-only: the copy of a tree of values is explicit (`clone_value`). A value that
// has been moved from is None. Every boxed kind always holds a payload, which the value owns
// (released by the out-of-line destructor, which alone needs the complete payload types).
//
// Building: Value::make<ValueKind::Int64>(5), Value::make<ValueKind::String>("abc"),
// Value::make<ValueKind::Vertex>(Vertex{...}). Only the header of the payload made or read
// (graph_element.h, blob_value.h, ...) is needed where a boxed kind is made or read.
class Value {
 public:
  Value() = default;
  Value(Value&& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value();

  template <ValueKind K, typename... Args>
  static Value make(Args&&... args) {
    Value value;
    if constexpr (ValuePayload<K>::boxed) {
      value.word_.box = new ValuePayloadType<K>(std::forward<Args>(args)...);
    } else {
      std::construct_at(&ValuePayload<K>::slot(value.word_), std::forward<Args>(args)...);
    }
    value.kind_ = K;
    return value;
  }

  ValueKind kind() const { return kind_; }
  template <ValueKind K>
  bool is() const {
    return kind_ == K;
  }

  // The payload of kind K; the value must be of that kind (use get_if otherwise).
  template <ValueKind K>
  const ValuePayloadType<K>& get() const {
    assert(kind_ == K);
    if constexpr (ValuePayload<K>::boxed) {
      return *static_cast<const ValuePayloadType<K>*>(word_.box);
    } else {
      return ValuePayload<K>::slot(word_);
    }
  }
  template <ValueKind K>
  ValuePayloadType<K>& get() {
    assert(kind_ == K);
    if constexpr (ValuePayload<K>::boxed) {
      return *static_cast<ValuePayloadType<K>*>(word_.box);
    } else {
      return ValuePayload<K>::slot(word_);
    }
  }

  // The payload of kind K, or null when the value is of another kind.
  template <ValueKind K>
  const ValuePayloadType<K>* get_if() const {
    return is<K>() ? &get<K>() : nullptr;
  }
  template <ValueKind K>
  ValuePayloadType<K>* get_if() {
    return is<K>() ? &get<K>() : nullptr;
  }

 private:
  void release();

  ValueKind kind_ = ValueKind::None;
  ValueWord word_;
};

// A deep copy: every owned payload is copied anew; the copy shares nothing with `value`.
Value clone_value(const Value& value);
std::vector<Value> clone_values(const std::vector<Value>& values);

}  // namespace velmoran
