#include "common/data_type/arrow_types/arrow_array.h"

#include <iterator>
#include <utility>

namespace velmoran {

ArrowArray::ItemRange ArrowArray::items_at(std::size_t row) const {
  if (type.id == ArrowTypeId::FixedSizeList) {
    const std::size_t size = static_cast<std::size_t>(type.list_size);
    return {row * size, (row + 1) * size};
  }
  return {static_cast<std::size_t>(offsets[row]), static_cast<std::size_t>(offsets[row + 1])};
}

std::size_t ArrowArray::node_row(std::size_t row) const {
  for (const RowRange& range : node_rows) {
    if (row < range.size()) return range.begin + row;
    row -= range.size();
  }
  return row;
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

void append_validity(ArrowArray& head, const ArrowArray& tail) {
  if (head.valid.empty() && tail.valid.empty()) return;
  if (head.valid.empty()) head.valid.assign(head.length, 1);
  if (tail.valid.empty()) {
    head.valid.insert(head.valid.end(), tail.length, 1);
  } else {
    head.valid.insert(head.valid.end(), tail.valid.begin(), tail.valid.end());
  }
}

// Numbers the elements of `array` after the `skipped` items of the nodes before it.
void shift_node_rows(ArrowArray& array, std::size_t skipped) {
  if (skipped == 0) return;
  if (array.node_rows.empty() && array.length > 0) array.node_rows.push_back({0, array.length});
  for (RowRange& range : array.node_rows) range = {range.begin + skipped, range.end + skipped};
  array.node_length = skipped + array.node_items();
}

// The node rows of `tail` follow the items of the nodes of `head`.
void append_node_rows(ArrowArray& head, ArrowArray& tail) {
  if (head.node_rows.empty() && tail.node_rows.empty()) {
    head.node_length = head.node_length == 0 ? 0 : head.node_length + tail.node_items();
    return;
  }
  const std::size_t shift = head.node_items();
  shift_node_rows(tail, shift);
  if (head.node_rows.empty()) head.node_rows.push_back({0, head.length});
  head.node_rows.insert(head.node_rows.end(), tail.node_rows.begin(), tail.node_rows.end());
  head.node_length = tail.node_length;
}

// Numbers the elements of `array` and of its children after the items of the nodes of
// `before`, which holds no element.
void number_after(ArrowArray& array, const ArrowArray& before) {
  shift_node_rows(array, before.node_items());
  for (std::size_t i = 0; i < array.children.size() && i < before.children.size(); ++i) {
    number_after(array.children[i], before.children[i]);
  }
}

// Offsets of `tail` point into its own data or item child, which lands after `shift` units:
// where the offsets of `head` end.
void append_offsets(ArrowArray& head, const ArrowArray& tail, std::uint64_t shift) {
  if (tail.length == 0) return;
  if (head.offsets.empty()) head.offsets.push_back(shift);
  for (std::size_t i = 1; i < tail.offsets.size(); ++i)
    head.offsets.push_back(tail.offsets[i] + shift);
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

// Recurses once per nesting level of the type, which the reader bounds. An array without
// elements holds nothing (its children likewise), so the first batch is taken whole.
void append_arrow_array(ArrowArray& head, ArrowArray&& tail) {
  if (head.length == 0) {
    number_after(tail, head);
    head = std::move(tail);
    return;
  }
  append_validity(head, tail);
  append_node_rows(head, tail);
  if (!tail.values.empty()) head.values.append(tail.values);
  if (has_offsets(head.type.id)) {
    const std::uint64_t shift =
        is_arrow_list(head.type.id) ? head.children[0].length : head.data.size();
    append_offsets(head, tail, shift);
  }
  if (!tail.data.empty()) head.data.append(tail.data);
  for (std::size_t i = 0; i < head.children.size(); ++i) {
    append_arrow_array(head.children[i], std::move(tail.children[i]));
  }
  head.length += tail.length;
}

}  // namespace velmoran
