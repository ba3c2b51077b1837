// Lists in MessagePack: an array of elements, or a bin whose bytes are the elements. An
// announced count is never trusted for memory: at most 1 MiB of elements, no more than the
// bytes left and no more than the document's reservation budget (MsgpackInput) is reserved
// ahead, and the list grows only as elements arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec/msgpack_input.h"
#include "common/codec/msgpack_scalar.h"

namespace velmoran {

// What a list is expected as, where something else stands or a byte of a bin reaches one.
inline constexpr std::string_view kListExpected = "a sequence";

inline constexpr std::size_t kListReserveBytes = std::size_t{1} << 20;

// The number of elements reserved ahead for an announced count.
template <typename T>
std::size_t list_reservation(std::uint64_t count) {
  constexpr std::size_t cap = std::max<std::size_t>(1, kListReserveBytes / sizeof(T));
  return static_cast<std::size_t>(std::min<std::uint64_t>(count, cap));
}

namespace msgpack_detail {

// The frames that nested lists recurse through are kept small: the array loop holds only
// what an element needs, and the other forms are read apart.
template <typename T, typename ElementReader>
MpResult<std::vector<T>> read_array_elements(MsgpackInput& input, Marker marker,
                                             ElementReader& read_element) {
  MpResult<std::uint32_t> count = input.enter_container(marker);
  if (!count.ok()) return failed<std::vector<T>>(std::move(count).error());
  std::vector<T> list;
  list.reserve(input.claim_reservation(list_reservation<T>(*count), sizeof(T)));
  for (std::uint32_t i = 0; i < *count; ++i) {
    MpResult<T> element = read_element(input);
    if (!element.ok()) return failed<std::vector<T>>(std::move(element).error());
    list.push_back(std::move(element).value());
  }
  input.leave_level();
  return list;
}

// A bin, whose bytes are the elements, or a marker that is no list.
template <typename T, typename ByteTaker>
[[gnu::noinline]] MpResult<std::vector<T>> read_other_list(MsgpackInput& input, Marker marker,
                                                           ByteTaker& take_byte) {
  if (marker.kind() != MarkerClass::Bin) return fail(reject_marker(input, marker, kListExpected));
  TRY_ASSIGN(const std::string_view bytes, input.read_str_or_bin(marker));
  std::vector<T> list;
  if (bytes.empty()) return list;
  list.reserve(list_reservation<T>(bytes.size()));
  for (const char byte : bytes) {
    TRY_ASSIGN(T element, take_byte(static_cast<std::uint8_t>(byte)));
    list.push_back(std::move(element));
  }
  return list;
}

}  // namespace msgpack_detail

// Reads a list whose elements `read_element` (input → MpResult<T>) reads one by one. In a
// bin every byte goes to `take_byte` (byte → MpResult<T>); a str is refused with its text,
// every other marker expecting kListExpected.
template <typename T, typename ElementReader, typename ByteTaker>
MpResult<std::vector<T>> read_list(MsgpackInput& input, ElementReader&& read_element,
                                   ByteTaker&& take_byte) {
  MpResult<Marker> marker = input.take_marker();
  if (!marker.ok()) return failed<std::vector<T>>(std::move(marker).error());
  if (marker->kind() == MarkerClass::Array) {
    return msgpack_detail::read_array_elements<T>(input, *marker, read_element);
  }
  return msgpack_detail::read_other_list<T>(input, *marker, take_byte);
}

// A list whose elements refuse a byte of a bin: an empty bin is an empty list, a non-empty
// one fails on its first byte, expecting `byte_expected` ("struct Row", "enum Value").
template <typename T, typename ElementReader>
MpResult<std::vector<T>> read_list_refusing_bytes(MsgpackInput& input, ElementReader&& read_element,
                                                  std::string_view byte_expected) {
  return read_list<T>(
      input, std::forward<ElementReader>(read_element),
      [byte_expected](std::uint8_t byte) -> MpResult<T> {
        return fail(MessagePackError::invalid_type(byte_found_text(byte), byte_expected));
      });
}

// A list of numbers: each element under the scalar rules of T, each byte of a bin as its
// value.
template <typename T>
MpResult<std::vector<T>> read_number_list(MsgpackInput& input) {
  return read_list<T>(input, read_number<T>,
                      [](std::uint8_t byte) { return scalar_as<T>(Scalar::from_byte(byte)); });
}

}  // namespace velmoran
