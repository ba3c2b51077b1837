// Feeds arbitrary bytes to the JSON readers: the scanner skipping one whole value, a document
// read into a JsonValue, one Value and a list of values from byte input, and, when the bytes
// are text, from text input; every value read is written in its display and debug forms. The
// compact text written straight from the bytes, and the JsonValue's, must be the reference
// tree's, or fail as its parse fails; a difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/data_type/json/json_decode.h"
#include "common/data_type/json_compact_text.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_text.h"
#include "common/text/utf8.h"
#include "support/json_tree_test_util.h"

namespace velmoran {
namespace {

using testing::append_json_tree_compact;
using testing::JsonNode;
using testing::parse_json_tree;

void skip_one_value(std::string_view input, JsonForm form) {
  JsonReader reader(input, form);
  if (reader.skip_value().ok()) (void)reader.expect_end();
}

void expect_compact_text_agrees(std::string_view input, JsonForm form) {
  const std::string head = "head:";
  std::string tree = head;
  const JsonResult<JsonNode> parsed = parse_json_tree(input, form);
  if (parsed.ok()) append_json_tree_compact(tree, *parsed);
  std::string scan = head;
  const JsonResult<void> written = append_json_compact_text(scan, input, form);
  if (written.ok() != parsed.ok() || scan != tree) std::abort();
  if (!parsed.ok() && !(written.error() == parsed.error())) std::abort();
  const JsonResult<JsonValue> held = parse_json_text(input, form);
  if (held.ok() != parsed.ok() || (held.ok() && head + held->text != tree)) std::abort();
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
  expect_compact_text_agrees(input, JsonForm::Bytes);
  show(decode_json_text<Value>(input, JsonForm::Bytes));
  show(decode_json_text<std::vector<Value>>(input, JsonForm::Bytes));
  if (is_valid_utf8(input)) {
    expect_compact_text_agrees(input, JsonForm::Text);
    show(decode_json_text<Value>(input, JsonForm::Text));
    (void)decode_json_text<std::vector<EdgeKey>>(input, JsonForm::Text);
  }
  return 0;
}
