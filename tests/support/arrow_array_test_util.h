// Arrays as the tests make and cut them: bytes of a buffer given in place, and elements of an
// array taken apart, each in memory of its own from the default resource.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_type/arrow_types/arrow_array.h"

namespace velmoran::testing {

// `bytes` as the bytes of a buffer of a column, of its own.
inline ArrowBytes arrow_bytes(std::span<const std::uint8_t> bytes) {
  return BlockVector<std::uint8_t>(bytes);
}

// Views [begin, end) of `array` into `slice`, with the bytes from where the first of them
// begins to where the last ends, which they may share; an empty view stands at 0.
inline void slice_views(const ArrowArray& array, std::size_t begin, std::size_t end,
                        ArrowArray& slice) {
  std::uint64_t from = UINT64_MAX;
  std::uint64_t to = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (array.lengths[i] == 0) continue;
    from = std::min(from, array.offsets[i]);
    to = std::max(to, array.offsets[i] + array.lengths[i]);
  }
  from = std::min(from, to);
  for (std::size_t i = begin; i < end; ++i) {
    slice.offsets.push_back(array.lengths[i] == 0 ? 0 : array.offsets[i] - from);
    slice.lengths.push_back(array.lengths[i]);
  }
  slice.data = arrow_bytes({array.data.data() + from, static_cast<std::size_t>(to - from)});
}

// Elements [begin, end) of `array` as an array of their own. Recurses once per nesting level
// of the type, which the reader bounds.
inline ArrowArray slice_arrow_array(const ArrowArray& array, std::size_t begin, std::size_t end) {
  ArrowArray slice;
  slice.type = array.type;
  slice.length = end - begin;
  if (!array.valid.empty()) {
    slice.valid.resize(slice.length);
    for (std::size_t row = begin; row < end; ++row) slice.valid[row - begin] = !array.is_null(row);
  }
  const ArrowTypeId id = array.type->id;
  const std::size_t width = id == ArrowTypeId::Boolean ? 1 : arrow_fixed_width(id);
  if (width > 0) {
    slice.values = arrow_bytes({array.values.data() + begin * width, (end - begin) * width});
  }
  if (id == ArrowTypeId::Struct) {
    for (const ArrowArray& child : array.children) {
      slice.children.push_back(slice_arrow_array(child, begin, end));
    }
    return slice;
  }
  if (id == ArrowTypeId::FixedSizeList) {
    const auto size = static_cast<std::size_t>(array.type->list_size);
    slice.children.push_back(slice_arrow_array(array.children[0], begin * size, end * size));
    return slice;
  }
  const bool has_offsets = is_arrow_string(id) || is_arrow_binary(id) || is_arrow_list(id);
  if (!has_offsets || slice.length == 0) {
    for (std::size_t i = 0; i < array.children.size(); ++i)
      slice.children.push_back(empty_arrow_array(array.type.child(i)));
    return slice;
  }
  if (!array.lengths.empty()) {
    slice_views(array, begin, end, slice);
    return slice;
  }
  const std::uint64_t first = array.offsets[begin];
  for (std::size_t i = begin; i <= end; ++i) slice.offsets.push_back(array.offsets[i] - first);
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(array.offsets[end]);
  if (is_arrow_list(id)) {
    slice.children.push_back(slice_arrow_array(array.children[0], from, to));
  } else {
    slice.data = arrow_bytes({array.data.data() + from, to - from});
  }
  return slice;
}

}  // namespace velmoran::testing
