/*
 * Decodes a whole text into one target type and makes sure that nothing but whitespace follows.
 * The template is defined only here.
 */
#include "common/data_type/json/json_decode.h"

#include "common/data_type/json/json_value_reader.h"
#include "common/data_type/json/json_value_records_internal.h"

namespace velmoran {

template <typename T>
JsonResult<T> decode_json_text(std::string_view input, JsonForm form) {
  JsonReader reader(input, form);
  TRY_ASSIGN(T value, JsonReadOf<T>::read(reader));
  // Refuses anything but whitespace after the value. For example, "[] x" fails with "trailing
  // characters" at column 4.
  TRY(reader.expect_end());
  return value;
}

// These definitions are the only ones of the template. A target not listed here and in the
// header's extern list has no definition to link against.
template JsonResult<Value> decode_json_text(std::string_view, JsonForm);
template JsonResult<std::vector<Value>> decode_json_text(std::string_view, JsonForm);
template JsonResult<Vertex> decode_json_text(std::string_view, JsonForm);
template JsonResult<Edge> decode_json_text(std::string_view, JsonForm);
template JsonResult<Path> decode_json_text(std::string_view, JsonForm);
template JsonResult<PathWithProperty> decode_json_text(std::string_view, JsonForm);
template JsonResult<std::vector<EdgeKey>> decode_json_text(std::string_view, JsonForm);

}  // namespace velmoran
