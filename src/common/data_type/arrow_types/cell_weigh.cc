#include "common/data_type/arrow_types/cell_weigh.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "common/codec/json_element_count.h"
#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/value_text.h"
#include "common/data_type/wkb_reader.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;
using Id = ArrowTypeId;
using Range = ArrowArray::ItemRange;

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kNullText = kNullDisplay.size();
// A list's brackets, and what separates two of its items.
constexpr std::uint64_t kBrackets = 2;
constexpr std::uint64_t kSeparator = 2;
// What a step of a path prints besides its keys: "\n->  Edge   " and "\n->  Vertex ".
constexpr std::uint64_t kPathStep = 24;

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kMost - b ? kMost : a + b; }
std::uint64_t times(std::uint64_t count, std::uint64_t each) {
  return each != 0 && count > kMost / each ? kMost : count * each;
}

bool is_any_list(Id id) { return is_arrow_list(id) || id == Id::FixedSizeList; }

// How many of `count` items a list shows: none where a list of edge keys holds Null items.
std::uint64_t shown_items(const ArrowArray& items, std::uint64_t count, const ValueType& hint) {
  return hint.kind() == K::ArrayEdgeKey && items.type->id == Id::Null ? 0 : count;
}

// Whether a row of `range` may be null: the validity of an array covers only some of its rows.
bool may_hold_nulls(const ArrowArray& array, Range range) {
  const std::size_t from = array.valid_from;
  return range.begin < from + array.valid.size() && from < range.end;
}

// The least text of each item, a null one "null": by the item alone where there are nulls.
template <typename Each>
std::uint64_t sum_items(const ArrowArray& items, Range range, Each each) {
  std::uint64_t sum = 0;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    sum = add(sum, items.is_null(i) ? kNullText : each(i));
  }
  return sum;
}

// A text or bytes shown as they are (repaired bytes are never shorter): their own bytes.
std::uint64_t shown_bytes(const ArrowArray& items, Range range) {
  if (range.begin == range.end) return 0;
  if (!may_hold_nulls(items, range)) return items.element_bytes(range.begin, range.end);
  return sum_items(items, range, [&](std::size_t i) { return items.bytes_at(i).size(); });
}

std::uint64_t json_elements(std::string_view text) { return json_array_element_count(text); }

// A graph element's properties: a JSON list of values, one item each.
std::uint64_t properties_text(const ArrowArray& element, std::size_t row) {
  if (element.children.size() < 2) return 0;
  const ArrowArray& binary = element.children[1];
  if (!is_arrow_binary(binary.type->id) || row >= binary.length || binary.is_null(row)) return 0;
  return json_elements(binary.bytes_at(row));
}

std::uint64_t path_steps_text(const ArrowArray& path, std::size_t row) {
  if (path.children.size() < 2 || !is_arrow_list(path.children[1].type->id)) return 0;
  const ArrowArray& list = path.children[1];
  if (row >= list.length || list.offsets.empty() || list.is_null(row)) return 0;
  const Range steps = list.items_at(row);
  return times(steps.end - steps.begin, kPathStep);
}

std::uint64_t decimal_struct_text(const ArrowArray& decimal, std::size_t row) {
  if (decimal.children.empty() || !is_arrow_binary(decimal.children[0].type->id)) return 0;
  const ArrowArray& bytes = decimal.children[0];
  if (row >= bytes.length || bytes.is_null(row)) return 0;
  return least_twos_complement_digits(bytes.bytes_at(row));
}

std::uint64_t geometry_text(std::string_view wkb) {
  return least_geojson_text(
      std::span(reinterpret_cast<const std::uint8_t*>(wkb.data()), wkb.size()));
}

// A struct element under `hint` that converts to a value; a null one is "null".
std::uint64_t struct_text(const ArrowArray& element, std::size_t row, const ValueType& hint) {
  switch (hint.kind()) {
    case K::Vertex:
    case K::Edge:
      return properties_text(element, row);
    case K::Path:
      return path_steps_text(element, row);
    case K::PathWithProperty:
      return element.children.empty()
                 ? 0
                 : add(path_steps_text(element.children[0], row), properties_text(element, row));
    case K::BigDecimal:
      return decimal_struct_text(element, row);
    default:
      return 0;
  }
}

// A text under a hint that reads it as JSON: one byte for each element of its arrays.
std::uint64_t string_text(std::string_view text, const ValueType& hint) {
  const HintRoute route = hint_route(Id::Utf8, hint);
  if (route == HintRoute::Own || route == HintRoute::Text) return text.size();
  return json_elements(text);
}

// What a Uuid prints: 32 hexadecimal digits and 4 dashes.
constexpr std::uint64_t kUuidText = 36;

std::uint64_t binary_text(std::string_view bytes, const ValueType& hint) {
  switch (hint.kind()) {
    case K::Blob:
      return bytes.size();
    case K::Geometry:
      return geometry_text(bytes);
    case K::Uuid:
      return kUuidText;
    default:
      return 1;  // a JSON document, the shortest a digit
  }
}

// Items that are no lists, under the hint of their list: what each converts to at the least.
std::uint64_t leaf_items_text(const ArrowArray& items, Range range, const ValueType& hint) {
  const std::uint64_t count = shown_items(items, range.end - range.begin, hint);
  const Id id = items.type->id;
  if (id == Id::Null) return times(count, kNullText);
  if (is_arrow_string(id)) {
    // Of the hints a list's texts take, only PathWithProperty reads them as JSON.
    if (hint.kind() != K::PathWithProperty) return shown_bytes(items, range);
    return sum_items(items, range, [&](std::size_t i) { return json_elements(items.bytes_at(i)); });
  }
  if (is_arrow_binary(id)) {
    if (hint.kind() == K::Blob) return shown_bytes(items, range);
    return sum_items(items, range,
                     [&](std::size_t i) { return binary_text(items.bytes_at(i), hint); });
  }
  if (id == Id::Struct) {
    return sum_items(items, range, [&](std::size_t i) {
      return std::max<std::uint64_t>(kNullText, struct_text(items, i, hint));
    });
  }
  // Numbers, booleans, dates and times print a character at the least.
  return count;
}

std::uint64_t list_items_text(const ArrowArray& items, Range range, const ValueType& hint);

// A list element that is not null.
std::uint64_t list_text(const ArrowArray& list, std::size_t row, const ValueType& hint) {
  const Range range = list.items_at(row);
  const std::uint64_t count = shown_items(list.children[0], range.end - range.begin, hint);
  const std::uint64_t frame = add(kBrackets, times(count == 0 ? 0 : count - 1, kSeparator));
  return add(frame, list_items_text(list.children[0], range, hint));
}

// Items of a list, themselves lists or not. Lists without nulls weigh by their offsets alone:
// n of them holding m items in all print their brackets, and the separators of those items.
std::uint64_t list_items_text(const ArrowArray& items, Range range, const ValueType& hint) {
  if (!is_any_list(items.type->id)) return leaf_items_text(items, range, hint);
  if (range.begin == range.end) return 0;
  if (may_hold_nulls(items, range)) {
    return sum_items(items, range, [&](std::size_t i) { return list_text(items, i, hint); });
  }
  const Range inner{items.items_at(range.begin).begin, items.items_at(range.end - 1).end};
  const std::uint64_t lists = range.end - range.begin;
  const std::uint64_t inner_count = shown_items(items.children[0], inner.end - inner.begin, hint);
  const std::uint64_t separators = inner_count > lists ? inner_count - lists : 0;
  return add(add(times(lists, kBrackets), times(separators, kSeparator)),
             list_items_text(items.children[0], inner, hint));
}

}  // namespace

std::uint64_t least_cell_text(const ArrowArray& column, std::size_t row, const ValueType& hint) {
  const Id id = column.type->id;
  if (is_arrow_list(id)) return list_text(column, row, hint);
  if (is_arrow_string(id)) return string_text(column.bytes_at(row), hint);
  if (is_arrow_binary(id)) return binary_text(column.bytes_at(row), hint);
  if (id == Id::Struct) return struct_text(column, row, hint);
  return 1;  // a number, a boolean, a time or a decimal prints a character at the least
}

}  // namespace velmoran
