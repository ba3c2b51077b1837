// One column of an Arrow result in a layout of our own, all record batches joined: one byte
// of validity per row, fixed-width values as little-endian bytes read with memcpy (so no
// read is misaligned), and offsets widened to 64 bits whatever the file used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/data_type/arrow_types/arrow_type.h"

namespace velmoran {

struct ArrowArray {
  ArrowType type;
  std::size_t length = 0;
  // Empty when no element is null; otherwise one entry per element, 1 for a valid one.
  std::vector<std::uint8_t> valid;
  // Fixed-width types: `length` values of arrow_fixed_width bytes; Boolean: one byte each.
  std::vector<std::uint8_t> values;
  // Strings, binaries and variable-size lists: `length + 1` ascending offsets into `data`
  // or into the item child, from 0 to the size of either (empty when `length` is 0).
  std::vector<std::uint64_t> offsets;
  // Strings and binaries: the bytes of every element, one after another.
  std::vector<std::uint8_t> data;
  // Lists: the one item array; structs: one array per field, each `length` long.
  std::vector<ArrowArray> children;

  bool is_null(std::size_t row) const { return !valid.empty() && valid[row] == 0; }

  template <typename T>
  T value_at(std::size_t row) const {
    return load_little_endian<T>(values.data() + row * sizeof(T));
  }
  bool bool_at(std::size_t row) const { return values[row] != 0; }

  std::string_view bytes_at(std::size_t row) const {
    const std::size_t begin = static_cast<std::size_t>(offsets[row]);
    const std::size_t end = static_cast<std::size_t>(offsets[row + 1]);
    return {reinterpret_cast<const char*>(data.data()) + begin, end - begin};
  }

  // The items of a list element as a range of the item child.
  struct ItemRange {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  ItemRange items_at(std::size_t row) const;

  friend bool operator==(const ArrowArray&, const ArrowArray&) = default;
};

// An array of `type` without elements (its children likewise).
ArrowArray empty_arrow_array(const ArrowType& type);

// Elements [begin, end) of `array` as an array of their own.
ArrowArray slice_arrow_array(const ArrowArray& array, std::size_t begin, std::size_t end);

// Appends the elements of `tail` (of the same type) to `head`, shifting its offsets.
void append_arrow_array(ArrowArray& head, ArrowArray&& tail);

}  // namespace velmoran
