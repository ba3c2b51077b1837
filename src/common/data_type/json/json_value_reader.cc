#include "common/data_type/json/json_value_reader.h"

#include "common/codec/json_enum.h"

namespace velmoran {

// Nested values recurse through here (a Vector payload holds values again), so the frame
// holds the head and one result at a time. A second member, or anything but "}" after the
// payload, fails with "expected value" at that byte.
JsonResult<Value> deserialize_value_json(JsonReader& reader) {
  JsonResult<VariantHead> head = read_json_variant_head(reader, value_kind_names());
  if (!head.ok()) return json_failed<Value>(std::move(head).error());
  if (head->form == VariantForm::Bare) {
    if (head->index == 0) return Value{};
    return json_failed<Value>(json_bare_variant_error());
  }
  JsonResult<Value> value =
      deserialize_value_payload_json(reader, static_cast<ValueKind>(head->index));
  if (!value.ok()) return value;
  JsonResult<void> closed = close_json_variant(reader, JsonVariantEnd::AtOffendingByte);
  if (!closed.ok()) return json_failed<Value>(std::move(closed).error());
  return value;
}

}  // namespace velmoran
