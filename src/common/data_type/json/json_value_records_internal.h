// The JSON readers of the value-model records, walking their one field list
// (value_records.h): a field's reader follows from the member's type (JsonReadOf), and so does
// that of every record and wrapper, wherever it stands.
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
struct JsonReadOf<R> {
  static JsonResult<R> read(JsonReader& reader) {
    return read_json_record(reader, json_detail::kValueRecordLayout<R>);
  }
};

template <ValueWrapperType W>
struct JsonReadOf<W> {
  static JsonResult<W> read(JsonReader& reader) {
    return read_value_wrapper<JsonFormat, W>(reader);
  }
};

}  // namespace velmoran
