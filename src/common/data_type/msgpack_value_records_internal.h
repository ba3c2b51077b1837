// The MessagePack readers of the value-model records, walking their one field list
// (value_records.h): a field's reader and what a byte of a bin does to it follow from the
// member's type (MsgpackReadOf).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/data_type/msgpack_value.h"
#include "common/data_type/value_records.h"

namespace velmoran {

// Only numbers take a byte of a bin, as their value under the scalar rules; every other type
// refuses it quoting its `byte_expected`.
template <typename T>
concept MsgpackNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The reader of a type, by the type: `read` (input → MpResult<T>) and, unless the type is a
// number, `byte_expected`.
template <typename T>
struct MsgpackReadOf;

template <MsgpackNumber T>
struct MsgpackReadOf<T> {
  static constexpr auto read = read_number<T>;
};

template <typename T>
struct MsgpackReadOf<std::vector<T>> {
  static constexpr std::string_view byte_expected = "a sequence";
  static MpResult<std::vector<T>> read(MsgpackInput& input) {
    if constexpr (MsgpackNumber<T>) {
      return read_number_list<T>(input);
    } else {
      return read_list_refusing_bytes<T>(input, MsgpackReadOf<T>::read,
                                         MsgpackReadOf<T>::byte_expected);
    }
  }
};

template <>
struct MsgpackReadOf<std::vector<Value>> {
  static constexpr std::string_view byte_expected = "a sequence";
  static constexpr auto read = deserialize_value_list_mp;
};

namespace msgpack_detail {

template <typename R, typename Field>
constexpr MsgpackField<R> value_msgpack_field(const Field& field) {
  using Type = typename Field::Type;
  constexpr auto read = read_member<Field::member, MsgpackReadOf<Type>::read>;
  if constexpr (MsgpackNumber<Type>) {
    return {field.name, read, take_byte_member<Field::member>};
  } else {
    return {field.name, read, nullptr, MsgpackReadOf<Type>::byte_expected};
  }
}

template <ValueRecordType R>
inline constexpr auto kValueMsgpackFields = std::apply(
    [](const auto&... field) {
      return std::array<MsgpackField<R>, sizeof...(field)>{value_msgpack_field<R>(field)...};
    },
    ValueRecord<R>::fields);

template <ValueRecordType R>
inline constexpr MsgpackRecordLayout<R> kValueRecordLayout{
    ValueRecord<R>::expected, kValueMsgpackFields<R>, ValueRecord<R>::form == RecordForm::Keyed};

}  // namespace msgpack_detail

template <ValueRecordType R>
MpResult<R> read_value_record_mp(MsgpackInput& input) {
  return read_record(input, msgpack_detail::kValueRecordLayout<R>);
}

template <ValueWrapperType W>
MpResult<W> read_value_wrapper_mp(MsgpackInput& input) {
  constexpr auto member = ValueWrapper<W>::member;
  using Inner = typename MemberOf<std::remove_const_t<decltype(member)>>::Type;
  MpResult<Inner> inner = MsgpackReadOf<Inner>::read(input);
  if (!inner.ok()) return failed<W>(std::move(inner).error());
  W wrapper{};
  wrapper.*member = std::move(inner).value();
  return wrapper;
}

template <ValueRecordType R>
struct MsgpackReadOf<R> {
  static constexpr std::string_view byte_expected = ValueRecord<R>::expected;
  static constexpr auto read = read_value_record_mp<R>;
};

template <ValueWrapperType W>
struct MsgpackReadOf<W> {
  static constexpr std::string_view byte_expected = ValueWrapper<W>::expected;
  static constexpr auto read = read_value_wrapper_mp<W>;
};

}  // namespace velmoran
