// The reader of a type in MessagePack, by the type, so that a record's field table follows
// from its members: `read` (input → MpResult<T>) and, unless the type takes a byte of a bin,
// `byte_expected`, the text a byte offered to it is refused with. Numbers, text, lists and
// optional values are given here; a record type declares its own beside its field list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/codec/decode_format.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/codec/record_member.h"

namespace velmoran {

// Only numbers and booleans take a byte of a bin, as their value under the scalar rules.
template <typename T>
concept MsgpackTakesByte = std::is_arithmetic_v<T>;

template <typename T>
struct MsgpackReadOf;

template <MsgpackTakesByte T>
struct MsgpackReadOf<T> {
  static constexpr auto read = read_number<T>;
};

template <>
struct MsgpackReadOf<std::string> {
  static constexpr std::string_view byte_expected = "a string";
  static constexpr auto read = read_owned_text;
};

template <typename T>
struct MsgpackReadOf<std::optional<T>> {
  static constexpr std::string_view byte_expected = "option";
  static MpResult<std::optional<T>> read(MsgpackInput& input) {
    return read_optional<T>(input, MsgpackReadOf<T>::read);
  }
};

template <typename T>
struct MsgpackReadOf<std::vector<T>> {
  static constexpr std::string_view byte_expected = kListExpected;
  static MpResult<std::vector<T>> read(MsgpackInput& input) {
    if constexpr (MsgpackTakesByte<T>) {
      return read_number_list<T>(input);
    } else {
      return read_list_refusing_bytes<T>(input, MsgpackReadOf<T>::read,
                                         MsgpackReadOf<T>::byte_expected);
    }
  }
};

// One row of a table: the field's name and its member, read by the reader of the member's
// type; `optional` marks a member the map form may leave out.
template <auto Member>
constexpr MsgpackField<typename MemberOf<decltype(Member)>::Class> msgpack_field(
    std::string_view name, bool optional = false) {
  using Type = typename MemberOf<decltype(Member)>::Type;
  constexpr auto read = read_member<Member, MsgpackReadOf<Type>::read>;
  if constexpr (MsgpackTakesByte<Type>) {
    return {name, read, take_byte_member<Member>, {}, optional};
  } else {
    return {name, read, nullptr, MsgpackReadOf<Type>::byte_expected, optional};
  }
}

// msgpack_field as a class: a function template cannot be a template argument of field_table.
template <auto Member>
struct MsgpackFieldOf {
  static constexpr auto field = msgpack_field<Member>;
};

using MsgpackFormat = DecodeFormat<MsgpackInput, MessagePackError, MsgpackReadOf>;

}  // namespace velmoran
