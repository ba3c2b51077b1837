#include "common/data_type/arrow_types/arrow_array.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace velmoran {

ArrowArray::ItemRange ArrowArray::items_at(std::size_t row) const {
  if (type.id == ArrowTypeId::FixedSizeList) {
    const std::size_t size = static_cast<std::size_t>(type.list_size);
    return {row * size, (row + 1) * size};
  }
  return {static_cast<std::size_t>(offsets[row]), static_cast<std::size_t>(offsets[row + 1])};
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

ArrowArray empty_arrow_array(const ArrowType& type) {
  ArrowArray array;
  array.type = type;
  for (const ArrowField& child : type.children)
    array.children.push_back(empty_arrow_array(child.type));
  return array;
}

namespace {

bool has_offsets(ArrowTypeId id) {
  return is_arrow_string(id) || is_arrow_binary(id) || is_arrow_list(id);
}

// The validity of all parts, one byte a row; none when no part has a null.
std::vector<std::uint8_t> joined_validity(std::span<ArrowArray> parts, std::size_t length) {
  const bool any =
      std::any_of(parts.begin(), parts.end(), [](const ArrowArray& p) { return !p.valid.empty(); });
  std::vector<std::uint8_t> valid;
  if (!any) return valid;
  valid.reserve(length);
  for (ArrowArray& part : parts) {
    if (part.valid.empty()) {
      valid.insert(valid.end(), part.length, 1);
    } else {
      valid.insert(valid.end(), part.valid.begin(), part.valid.end());
    }
    part.valid = {};
  }
  return valid;
}

// The bytes of all parts, one after the other, each part's let go once copied: what the join
// holds beside the parts is the one buffer it makes. A single part is taken as it stands.
ArrowBytes joined_bytes(std::span<ArrowArray> parts, ArrowBytes ArrowArray::*member) {
  std::size_t size = 0;
  for (const ArrowArray& part : parts) size += (part.*member).size();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  for (ArrowArray& part : parts) {
    bytes.insert(bytes.end(), (part.*member).begin(), (part.*member).end());
    part.*member = ArrowBytes();
  }
  return bytes;
}

// The offsets of all parts, each part's moved past the data or items of the parts before it.
std::vector<std::uint64_t> joined_offsets(std::span<ArrowArray> parts, std::size_t length,
                                          bool list) {
  std::vector<std::uint64_t> offsets;
  if (length == 0) return offsets;
  offsets.reserve(length + 1);
  offsets.push_back(0);
  std::uint64_t shift = 0;
  for (ArrowArray& part : parts) {
    for (std::size_t i = 1; i < part.offsets.size(); ++i)
      offsets.push_back(part.offsets[i] + shift);
    shift += list ? part.children[0].length : part.data.size();
    part.offsets = {};
  }
  return offsets;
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
ArrowArray slice_arrow_array(const ArrowArray& array, std::size_t begin, std::size_t end) {
  ArrowArray slice;
  slice.type = array.type;
  slice.length = end - begin;
  if (!array.valid.empty()) {
    slice.valid.assign(array.valid.begin() + static_cast<std::ptrdiff_t>(begin),
                       array.valid.begin() + static_cast<std::ptrdiff_t>(end));
  }
  const std::size_t width =
      array.type.id == ArrowTypeId::Boolean ? 1 : arrow_fixed_width(array.type.id);
  if (width > 0) {
    slice.values = std::vector<std::uint8_t>(array.values.begin() + begin * width,
                                             array.values.begin() + end * width);
  }
  if (array.type.id == ArrowTypeId::Struct) {
    for (const ArrowArray& child : array.children) {
      slice.children.push_back(slice_arrow_array(child, begin, end));
    }
    return slice;
  }
  if (array.type.id == ArrowTypeId::FixedSizeList) {
    const auto size = static_cast<std::size_t>(array.type.list_size);
    slice.children.push_back(slice_arrow_array(array.children[0], begin * size, end * size));
    return slice;
  }
  if (!has_offsets(array.type.id) || slice.length == 0) {
    for (const ArrowArray& child : array.children)
      slice.children.push_back(empty_arrow_array(child.type));
    return slice;
  }
  const std::uint64_t first = array.offsets[begin];
  for (std::size_t i = begin; i <= end; ++i) slice.offsets.push_back(array.offsets[i] - first);
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(array.offsets[end]);
  if (is_arrow_list(array.type.id)) {
    slice.children.push_back(slice_arrow_array(array.children[0], from, to));
  } else {
    slice.data = std::vector<std::uint8_t>(array.data.begin() + from, array.data.begin() + to);
  }
  return slice;
}

// Recurses once per nesting level of the type, which the reader bounds.
std::uint64_t viewed_bytes(const ArrowArray& array) {
  std::uint64_t bytes = 0;
  if (array.values.is_view()) bytes += array.values.size();
  if (array.data.is_view()) bytes += array.data.size();
  for (const ArrowArray& child : array.children) bytes += viewed_bytes(child);
  return bytes;
}

// Recurses once per nesting level of the type, which the reader bounds.
ArrowArray join_arrow_arrays(const ArrowType& type, std::vector<ArrowArray> parts) {
  if (parts.empty()) return empty_arrow_array(type);
  if (parts.size() == 1) return std::move(parts.front());
  ArrowArray joined;
  joined.type = type;
  for (const ArrowArray& part : parts) joined.length += part.length;
  join_node_rows(parts, joined);
  joined.valid = joined_validity(parts, joined.length);
  joined.values = joined_bytes(parts, &ArrowArray::values);
  if (has_offsets(type.id)) {
    joined.offsets = joined_offsets(parts, joined.length, is_arrow_list(type.id));
  }
  joined.data = joined_bytes(parts, &ArrowArray::data);
  for (std::size_t i = 0; i < type.children.size(); ++i) {
    std::vector<ArrowArray> children;
    children.reserve(parts.size());
    for (ArrowArray& part : parts) children.push_back(std::move(part.children[i]));
    joined.children.push_back(join_arrow_arrays(type.children[i].type, std::move(children)));
  }
  return joined;
}

}  // namespace velmoran
