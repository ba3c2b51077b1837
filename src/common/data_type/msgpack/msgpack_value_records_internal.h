// The MessagePack readers of the value-model records, walking their one field list
// (value_records.h): a field's reader and what a byte of a bin does to it follow from the
// member's type (MsgpackReadOf).
#pragma once

#include <string_view>
#include <vector>

#include "common/codec/msgpack_read_of.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/record_member.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/value_records.h"

namespace velmoran {

template <>
struct MsgpackReadOf<std::vector<Value>> {
  static constexpr std::string_view byte_expected = kListExpected;
  static constexpr auto read = deserialize_value_list_mp;
};

namespace msgpack_detail {

template <ValueRecordType R>
inline constexpr auto kValueMsgpackFields =
    field_table<MsgpackField<R>, MsgpackFieldOf>(ValueRecord<R>::fields);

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
  return read_value_wrapper<MsgpackFormat, W>(input);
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
