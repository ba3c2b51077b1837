// Feeds arbitrary bytes to the JSON readers: the scanner skipping one whole value, a document
// parsed into a JsonValue, one Value and a list of values from byte input, and, when the
// bytes are text, from text input; every value read is written in its display and debug
// forms.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/data_type/json/json_decode.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_text.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

void skip_one_value(std::string_view input, JsonForm form) {
  JsonReader reader(input, form);
  if (reader.skip_value().ok()) (void)reader.expect_end();
}

void show(const JsonResult<Value>& value) {
  if (!value.ok()) return;
  (void)display_value(*value);
  (void)debug_value(*value);
}

void show(const JsonResult<std::vector<Value>>& values) {
  if (values.ok()) (void)join_values(*values);
}

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmoran;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  skip_one_value(input, JsonForm::Bytes);
  (void)parse_json_text(input, JsonForm::Bytes);
  show(decode_json_text<Value>(input, JsonForm::Bytes));
  show(decode_json_text<std::vector<Value>>(input, JsonForm::Bytes));
  if (is_valid_utf8(input)) {
    (void)parse_json_text(input, JsonForm::Text);
    show(decode_json_text<Value>(input, JsonForm::Text));
    (void)decode_json_text<std::vector<EdgeKey>>(input, JsonForm::Text);
  }
  return 0;
}
