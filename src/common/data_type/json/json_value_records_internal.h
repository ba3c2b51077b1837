// The JSON readers of the value-model records, walking their one field list
// (value_records.h): a field's reader follows from the member's type (JsonReadOf).
#pragma once

#include "common/codec/json_record.h"
#include "common/codec/record_member.h"
#include "common/data_type/value_records.h"

namespace velmoran {

namespace json_detail {

template <ValueRecordType R>
inline constexpr auto kValueFields = field_table<JsonField<R>, JsonFieldOf>(ValueRecord<R>::fields);

template <ValueRecordType R>
inline constexpr JsonRecordLayout<R> kValueRecordLayout{ValueRecord<R>::expected, kValueFields<R>,
                                                        ValueRecord<R>::form == RecordForm::Keyed};

}  // namespace json_detail

template <ValueRecordType R>
JsonResult<R> read_value_record_json(JsonReader& reader) {
  return read_json_record(reader, json_detail::kValueRecordLayout<R>);
}

template <ValueWrapperType W>
JsonResult<W> read_value_wrapper_json(JsonReader& reader) {
  return read_value_wrapper<JsonFormat, W>(reader);
}

}  // namespace velmoran
