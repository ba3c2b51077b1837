// Lists in JSON: an array of elements, each read by the element's reader. No count is known
// ahead, so the list grows only as elements arrive.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/codec/json_scalar.h"

namespace velmoran {

namespace json_detail {

template <typename T, auto ReadElement>
JsonResult<void> read_elements(JsonReader& reader, std::vector<T>& list) {
  for (bool first = true;; first = false) {
    TRY_ASSIGN(const bool more, reader.next_element(first));
    if (!more) return {};
    JsonResult<T> element = ReadElement(reader);
    if (!element.ok()) return json_failed<void>(std::move(element).error());
    list.push_back(std::move(element).value());
  }
}

}  // namespace json_detail

// Reads a list whose elements ReadElement (reader → JsonResult<T>) reads one by one. Anything
// but an array, "null" included, is refused expecting "a sequence"; the array takes a level
// of the nesting budget. The closing check runs also after a failed element, and an error
// without a position gets the position where the list ends.
template <typename T, auto ReadElement>
JsonResult<std::vector<T>> read_json_list(JsonReader& reader) {
  if (reader.peek_token() != '[')
    return json_failed<std::vector<T>>(reader.refuse_value("a sequence"));
  JsonResult<void> entered = reader.enter_level();
  if (!entered.ok()) return json_failed<std::vector<T>>(std::move(entered).error());
  reader.advance();
  std::vector<T> list;
  JsonResult<void> elements = json_detail::read_elements<T, ReadElement>(reader, list);
  JsonResult<void> closed = reader.close_array();
  reader.leave_level();
  if (!elements.ok())
    return json_failed<std::vector<T>>(reader.placed(std::move(elements).error()));
  if (!closed.ok()) return json_failed<std::vector<T>>(std::move(closed).error());
  return list;
}

// A list of numbers under the number rules of T.
template <typename T>
JsonResult<std::vector<T>> read_json_number_list(JsonReader& reader) {
  return read_json_list<T, read_json_number<T>>(reader);
}

// Bytes: an array of integers from 0 to 255 (invalid value expecting "u8" beyond them).
template <typename Bytes>
JsonResult<Bytes> read_json_bytes(JsonReader& reader) {
  if constexpr (std::is_same_v<Bytes, std::vector<std::uint8_t>>) {
    return read_json_number_list<std::uint8_t>(reader);
  } else {
    TRY_ASSIGN(const std::vector<std::uint8_t> bytes, read_json_number_list<std::uint8_t>(reader));
    return Bytes(bytes.begin(), bytes.end());
  }
}

}  // namespace velmoran
