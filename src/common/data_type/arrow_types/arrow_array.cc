#include "common/data_type/arrow_types/arrow_array.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace velmoran {

ArrowArray::ItemRange ArrowArray::items_at(std::size_t row) const {
  if (type->id == ArrowTypeId::FixedSizeList) {
    const std::size_t size = static_cast<std::size_t>(type->list_size);
    return {row * size, (row + 1) * size};
  }
  return {static_cast<std::size_t>(offsets[row]), static_cast<std::size_t>(offsets[row + 1])};
}

std::uint64_t ArrowArray::element_bytes(std::size_t begin, std::size_t end) const {
  if (begin == end) return 0;
  if (lengths.empty()) return offsets[end] - offsets[begin];
  std::uint64_t bytes = 0;
  for (std::size_t row = begin; row < end; ++row) bytes += lengths[row];
  return bytes;
}

std::size_t row_in(std::span<const RowRange> rows, std::size_t k) {
  for (const RowRange& range : rows) {
    if (k < range.size()) return range.begin + k;
    k -= range.size();
  }
  return k;
}

std::size_t ArrowArray::node_row(std::size_t row) const {
  return node_rows.empty() ? row : row_in(node_rows, row);
}

ArrowArray empty_arrow_array(const ArrowTypeRef& type,
                             const ArrowArray::allocator_type& allocator) {
  ArrowArray array(allocator);
  array.type = type;
  array.children.reserve(type->children.size());
  for (std::size_t i = 0; i < type->children.size(); ++i) {
    array.children.push_back(empty_arrow_array(type.child(i), allocator));
  }
  return array;
}

namespace {

bool has_offsets(ArrowTypeId id) {
  return is_arrow_string(id) || is_arrow_binary(id) || is_arrow_list(id);
}

// Room in `block` for `count` values of `total` in all, just before a join appends a part,
// which it lets go after: so the join holds the block and the parts not yet appended, their
// total and one part. A block grows by at least a mapped block's bytes (up to the total), so
// that many small parts neither copy it from the heap again and again nor remap it each time.
template <typename T>
void grow_for_part(BlockVector<T>& block, std::size_t count, std::size_t total) {
  const std::size_t step = kMappedBlockBytes / sizeof(T);
  block.reserve(std::min(total, std::max(count, block.size() + step)));
}

// The validity of all parts: the first part's with nulls grown through the last's, the
// valid rows between them a byte each; the parts before and after need none.
void join_validity(std::span<ArrowArray> parts, ArrowArray& joined) {
  std::size_t first = parts.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].valid.empty()) continue;
    first = std::min(first, i);
    last = i;
  }
  if (first == parts.size()) return;
  std::size_t row = 0;
  for (std::size_t i = 0; i <= last; ++i) {
    if (i == first) joined.valid_from = row + parts[i].valid_from;
    row += i == last ? parts[i].valid_from + parts[i].valid.size() : parts[i].length;
  }
  const std::size_t total = row - joined.valid_from;
  BlockVector<std::uint8_t> valid = std::move(parts[first].valid);
  row = 0;
  for (std::size_t i = 0; i <= last; ++i) {
    if (i > first && !parts[i].valid.empty()) {
      const std::size_t from = row + parts[i].valid_from - joined.valid_from;
      grow_for_part(valid, from + parts[i].valid.size(), total);
      valid.resize(from, 1);
      valid.append(parts[i].valid);
      parts[i].valid.clear();
    }
    row += parts[i].length;
  }
  joined.valid = std::move(valid);
}

// The bytes of all parts, one after the other: the first part's own grown in place, the
// others' appended and let go as they are. A first part that views the answer is copied.
ArrowBytes joined_bytes(std::span<ArrowArray> parts, ArrowBytes ArrowArray::*member,
                        std::pmr::memory_resource* resource) {
  std::size_t size = 0;
  for (const ArrowArray& part : parts) size += (part.*member).size();
  ArrowBytes& first = parts.front().*member;
  const bool grown = !first.is_view();
  BlockVector<std::uint8_t> bytes =
      grown ? std::move(first).take_own() : BlockVector<std::uint8_t>(resource);
  for (ArrowArray& part : parts.subspan(grown ? 1 : 0)) {
    const ArrowBytes& appended = part.*member;
    grow_for_part(bytes, bytes.size() + appended.size(), size);
    bytes.append(std::span<const std::uint8_t>(appended.data(), appended.size()));
    part.*member = ArrowBytes();
  }
  return ArrowBytes(std::move(bytes));
}

// The offsets of all parts, the first part's grown in place, each other's moved past the
// data or items of the parts before it.
BlockVector<std::uint64_t> joined_offsets(std::span<ArrowArray> parts, std::size_t length,
                                          bool list, std::pmr::memory_resource* resource) {
  const auto shift_of = [list](const ArrowArray& part) -> std::uint64_t {
    return list ? part.children[0].length : part.data.size();
  };
  BlockVector<std::uint64_t> offsets = std::move(parts.front().offsets);
  if (length == 0) {
    for (ArrowArray& part : parts) part.offsets.clear();
    return BlockVector<std::uint64_t>(resource);
  }
  if (offsets.empty()) {
    offsets = BlockVector<std::uint64_t>(resource);
    grow_for_part(offsets, 1, length + 1);
    offsets.push_back(0);
  }
  std::uint64_t shift = shift_of(parts.front());
  for (ArrowArray& part : parts.subspan(1)) {
    if (part.offsets.size() > 1) {
      grow_for_part(offsets, offsets.size() + part.offsets.size() - 1, length + 1);
    }
    for (std::size_t i = 1; i < part.offsets.size(); ++i)
      offsets.push_back(part.offsets[i] + shift);
    shift += shift_of(part);
    part.offsets.clear();
  }
  return offsets;
}

// The places of all parts' views, the first part's grown in place, each other's moved past the
// data of the parts before it, and their lengths, joined likewise.
void join_view_places(std::span<ArrowArray> parts, ArrowArray& joined,
                      std::pmr::memory_resource* resource) {
  BlockVector<std::uint64_t> offsets = std::move(parts.front().offsets);
  BlockVector<std::uint32_t> lengths = std::move(parts.front().lengths);
  if (offsets.empty()) offsets = BlockVector<std::uint64_t>(resource);
  if (lengths.empty()) lengths = BlockVector<std::uint32_t>(resource);
  std::uint64_t shift = parts.front().data.size();
  for (ArrowArray& part : parts.subspan(1)) {
    if (part.length > 0) {
      grow_for_part(offsets, offsets.size() + part.length, joined.length);
      for (const std::uint64_t offset : part.offsets) offsets.push_back(offset + shift);
      grow_for_part(lengths, lengths.size() + part.length, joined.length);
      lengths.append(part.lengths.span());
    }
    shift += part.data.size();
    part.offsets.clear();
    part.lengths.clear();
  }
  joined.offsets = std::move(offsets);
  joined.lengths = std::move(lengths);
}

// Where the elements of all parts stand in the file's nodes: each part's after the items of
// the nodes of the parts before it. Each part's own are let go as they are copied.
void join_node_rows(std::span<ArrowArray> parts, ArrowArray& joined) {
  bool numbered = false;
  std::size_t ranges = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    numbered = numbered || !parts[i].node_rows.empty() ||
               (!last && parts[i].node_items() != parts[i].length);
    ranges += std::max<std::size_t>(parts[i].node_rows.size(), 1);
  }
  if (numbered) joined.node_rows.reserve(ranges);
  std::size_t shift = 0;
  for (ArrowArray& part : parts) {
    if (numbered && part.node_rows.empty() && part.length > 0) {
      joined.node_rows.push_back({shift, shift + part.length});
    }
    if (numbered) {
      for (const RowRange& range : part.node_rows) {
        joined.node_rows.push_back({range.begin + shift, range.end + shift});
      }
    }
    shift += part.node_items();
    part.node_rows = {};
  }
  joined.node_length = numbered || shift != joined.length ? shift : 0;
}

}  // namespace

// Recurses once per nesting level of the type, which the reader bounds.
std::uint64_t viewed_bytes(const ArrowArray& array) {
  std::uint64_t bytes = 0;
  if (array.values.is_view()) bytes += array.values.size();
  if (array.data.is_view()) bytes += array.data.size();
  for (const ArrowArray& child : array.children) bytes += viewed_bytes(child);
  return bytes;
}

// Recurses once per nesting level of the type, which the reader bounds.
ArrowArray join_arrow_arrays(const ArrowTypeRef& type, std::pmr::vector<ArrowArray> parts) {
  const ArrowArray::allocator_type allocator = parts.get_allocator();
  if (parts.empty()) return empty_arrow_array(type, allocator);
  if (parts.size() == 1) return std::move(parts.front());
  ArrowArray joined(allocator);
  joined.type = type;
  for (const ArrowArray& part : parts) joined.length += part.length;
  join_node_rows(parts, joined);
  join_validity(parts, joined);
  joined.values = joined_bytes(parts, &ArrowArray::values, allocator.resource());
  if (is_arrow_view(type->id)) {
    join_view_places(parts, joined, allocator.resource());
  } else if (has_offsets(type->id)) {
    joined.offsets =
        joined_offsets(parts, joined.length, is_arrow_list(type->id), allocator.resource());
  }
  joined.data = joined_bytes(parts, &ArrowArray::data, allocator.resource());
  joined.children.reserve(type->children.size());
  for (std::size_t i = 0; i < type->children.size(); ++i) {
    std::pmr::vector<ArrowArray> children(allocator);
    children.reserve(parts.size());
    for (ArrowArray& part : parts) children.push_back(std::move(part.children[i]));
    joined.children.push_back(join_arrow_arrays(type.child(i), std::move(children)));
  }
  return joined;
}

}  // namespace velmoran
