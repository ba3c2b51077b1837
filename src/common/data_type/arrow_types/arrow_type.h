// The logical types of the Arrow columns our IPC reader accepts, with their field trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran {

// X(id, name, fixed width in bytes: 0 for types without one fixed-width value buffer)
#define VELMORAN_ARROW_TYPES(X)        \
  X(Null, "Null", 0)                   \
  X(Boolean, "Boolean", 0)             \
  X(UInt8, "UInt8", 1)                 \
  X(UInt16, "UInt16", 2)               \
  X(UInt32, "UInt32", 4)               \
  X(UInt64, "UInt64", 8)               \
  X(Int8, "Int8", 1)                   \
  X(Int16, "Int16", 2)                 \
  X(Int32, "Int32", 4)                 \
  X(Int64, "Int64", 8)                 \
  X(Float32, "Float32", 4)             \
  X(Float64, "Float64", 8)             \
  X(Decimal128, "Decimal128", 16)      \
  X(Date32, "Date32", 4)               \
  X(Time32, "Time32", 4)               \
  X(Time64, "Time64", 8)               \
  X(Timestamp, "Timestamp", 8)         \
  X(Duration, "Duration", 8)           \
  X(Utf8, "Utf8", 0)                   \
  X(LargeUtf8, "LargeUtf8", 0)         \
  X(Utf8View, "Utf8View", 0)           \
  X(Binary, "Binary", 0)               \
  X(LargeBinary, "LargeBinary", 0)     \
  X(BinaryView, "BinaryView", 0)       \
  X(List, "List", 0)                   \
  X(LargeList, "LargeList", 0)         \
  X(FixedSizeList, "FixedSizeList", 0) \
  X(Struct, "Struct", 0)

enum class ArrowTypeId : std::uint8_t {
#define VELMORAN_ARROW_TYPE_ID(id, name, width) id,
  VELMORAN_ARROW_TYPES(VELMORAN_ARROW_TYPE_ID)
#undef VELMORAN_ARROW_TYPE_ID
};

enum class ArrowTimeUnit : std::uint8_t { Second, Millisecond, Microsecond, Nanosecond };

struct ArrowField;

struct ArrowType {
  ArrowTypeId id = ArrowTypeId::Null;
  ArrowTimeUnit unit = ArrowTimeUnit::Second;  // Time32, Time64, Timestamp, Duration
  std::int32_t precision = 0;                  // Decimal128
  std::int32_t scale = 0;                      // Decimal128
  std::int32_t list_size = 0;                  // FixedSizeList
  std::string timezone;                        // Timestamp; empty when none
  // The item of a list (one field) or the fields of a struct, in order.
  std::vector<ArrowField> children;

  friend bool operator==(const ArrowType&, const ArrowType&);
};

struct ArrowField {
  std::string name;
  ArrowType type;
  friend bool operator==(const ArrowField&, const ArrowField&) = default;
};

// "Int64", "Decimal128(38, 2)", "List(Int64)", "Struct(a: Int64, b: Utf8)", ...
std::string arrow_type_name(const ArrowType& type);
std::string_view arrow_type_id_name(ArrowTypeId id);

// The bytes of one value in the value buffer; 0 for types whose values are not fixed-width
// (Boolean keeps one bit per value).
std::size_t arrow_fixed_width(ArrowTypeId id);

bool is_arrow_string(ArrowTypeId id);  // Utf8, LargeUtf8, Utf8View
bool is_arrow_binary(ArrowTypeId id);  // Binary, LargeBinary, BinaryView
bool is_arrow_view(ArrowTypeId id);    // Utf8View, BinaryView
bool is_arrow_list(ArrowTypeId id);    // List, LargeList (variable size)

}  // namespace velmoran
