// The rows of a node that a column keeps, as ranges, and the bytes of its buffers that they
// take: what the IPC reader asks a buffer to keep is worked out here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/data_type/arrow_types/arrow_buffer_codec.h"

namespace velmoran {

// Rows [begin, end) of a node.
using RowRange = ByteRange;

// The rows of a node that its column keeps, ascending and apart, one after the other in the
// array read: all rows of a column or of a struct's field; of a list's items, those of the
// rows that keep their items.
using RowRanges = std::vector<RowRange>;

inline std::size_t row_count(const RowRanges& rows) {
  std::size_t count = 0;
  for (const RowRange& range : rows) count += static_cast<std::size_t>(range.size());
  return count;
}

// Adds `range` after the ranges before it (none begins later), joined to the last when they
// touch; an empty one adds nothing.
inline void add_range(std::vector<ByteRange>& ranges, ByteRange range) {
  if (range.size() == 0) return;
  if (!ranges.empty() && range.begin <= ranges.back().end) {
    ranges.back().end = std::max(ranges.back().end, range.end);
    return;
  }
  ranges.push_back(range);
}

// The first `count` of the kept rows.
inline RowRanges first_rows(const RowRanges& rows, std::size_t count) {
  RowRanges first;
  for (const RowRange& range : rows) {
    if (count == 0) break;
    const std::uint64_t taken = std::min<std::uint64_t>(count, range.size());
    first.push_back({range.begin, range.begin + taken});
    count -= static_cast<std::size_t>(taken);
  }
  return first;
}

// Calls `visit(k, row)` for each kept row: k its place in the array read, row its place in the
// node.
template <typename Visit>
void for_each_row(const RowRanges& rows, Visit visit) {
  std::size_t k = 0;
  for (const RowRange& range : rows) {
    for (auto row = static_cast<std::size_t>(range.begin); row < range.end; ++row) visit(k++, row);
  }
}

// The product, or the largest size when it has none: a range past every node, cut to one.
inline std::uint64_t saturated_product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The bytes of `rows` at `width` bytes a row, each range with `after` bytes more.
inline std::vector<ByteRange> byte_ranges(const RowRanges& rows, std::uint64_t width,
                                          std::uint64_t after = 0) {
  std::vector<ByteRange> ranges;
  for (const RowRange& range : rows) {
    const std::uint64_t end = saturated_product(range.end, width);
    add_range(ranges, {saturated_product(range.begin, width), end + std::min(after, ~end)});
  }
  return ranges;
}

// `wanted` within the node's `length` rows.
inline RowRanges cut_to(RowRanges wanted, std::size_t length) {
  RowRanges rows;
  for (const RowRange& range : wanted) {
    const std::uint64_t end = std::min<std::uint64_t>(range.end, length);
    add_range(rows, {std::min(range.begin, end), end});
  }
  return rows;
}

inline std::size_t bitmap_bytes(std::size_t bits) { return (bits + 7) / 8; }

// The bytes of a bitmap that hold the bits of `rows`.
inline std::vector<ByteRange> bit_ranges(const RowRanges& rows) {
  std::vector<ByteRange> ranges;
  for (const RowRange& range : rows) add_range(ranges, {range.begin / 8, bitmap_bytes(range.end)});
  return ranges;
}

}  // namespace velmoran
