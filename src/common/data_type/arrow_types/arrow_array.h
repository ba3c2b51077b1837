// One column of an Arrow result in a layout of our own, all record batches joined: one byte
// of validity per row, fixed-width values as little-endian bytes read with memcpy (so no
// read is misaligned), and offsets widened to 64 bits whatever the file used.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/data_type/arrow_types/arrow_type.h"

namespace velmoran {

// The bytes of one buffer of a column: a view of the answer's own bytes, where the file stores
// them as the column keeps them, or bytes of its own (decompressed, gathered or joined). A
// view holds its owner, so a copy of a column never outlives the bytes it shows.
class ArrowBytes {
 public:
  ArrowBytes() = default;
  ArrowBytes(std::vector<std::uint8_t> bytes) : own_(std::move(bytes)) {}  // NOLINT: implicit
  ArrowBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
      : owner_(std::move(owner)), view_(bytes) {}

  const std::uint8_t* data() const { return owner_ ? view_.data() : own_.data(); }
  std::size_t size() const { return owner_ ? view_.size() : own_.size(); }
  bool empty() const { return size() == 0; }
  bool is_view() const { return owner_ != nullptr; }
  std::uint8_t operator[](std::size_t i) const { return data()[i]; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }

  // The bytes as its own, to be changed: a view is copied first.
  std::vector<std::uint8_t>& own() {
    if (owner_) {
      own_.assign(view_.begin(), view_.end());
      owner_.reset();
      view_ = {};
    }
    return own_;
  }

  friend bool operator==(const ArrowBytes& a, const ArrowBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::vector<std::uint8_t> own_;
  std::shared_ptr<const void> owner_;  // set for a view
  std::span<const std::uint8_t> view_;
};

struct ArrowArray {
  ArrowType type;
  std::size_t length = 0;
  // Empty when no element is null; otherwise one entry per element, 1 for a valid one.
  std::vector<std::uint8_t> valid;
  // Fixed-width types: `length` values of arrow_fixed_width bytes; Boolean: one byte each.
  ArrowBytes values;
  // Strings, binaries and variable-size lists: `length + 1` ascending offsets into `data`
  // or into the item child, from 0 to the size of either (empty when `length` is 0).
  std::vector<std::uint64_t> offsets;
  // Strings and binaries: the bytes of every element, one after another.
  ArrowBytes data;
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
