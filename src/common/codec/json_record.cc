/*
 * Defines the null lookahead used by optional values and the position-less error the record engine
 * raises.
 */
#include "common/codec/json_record.h"

namespace velmoran {

JsonResult<bool> read_json_null_ahead(JsonReader& reader) {
  // An 'n' commits the reader to the whole literal, so "nul" fails in read_literal instead of
  // being left for the value's reader.
  if (reader.peek_token() != 'n') return false;
  TRY(reader.read_literal("null"));
  return true;
}

namespace json_detail {

JsonError unplaced_error(std::string text) {
  JsonError error;
  error.text = std::move(text);
  return error;
}

}  // namespace json_detail

}  // namespace velmoran
