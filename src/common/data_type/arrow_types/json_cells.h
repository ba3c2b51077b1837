// The JSON texts and bytes that Arrow result columns carry, read into the value model.
// A failure is ValueTransformError with the JSON failure in its display form.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/codec/json_error.h"
#include "common/data_type/json/json_decode.h"
#include "common/data_type/json_compact_text.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// T is one of the targets of decode_json_text: Value, a list of Value, Vertex, Edge, Path,
// PathWithProperty or a list of EdgeKey.
template <typename T>
Result<T> read_json_cell(std::string_view input, JsonForm form) {
  JsonResult<T> read = decode_json_text<T>(input, form);
  if (!read.ok()) return fail(ErrorCode::ValueTransformError(json_error_display(read.error())));
  return std::move(read).value();
}

// Appends the compact text of the JSON document `bytes` (which may hold any bytes) as it is
// read, with no tree of its nodes; appends nothing where it is no document.
inline Result<void> append_json_cell_text(std::string& out, std::string_view bytes) {
  JsonResult<void> written = append_json_compact_text(out, bytes, JsonForm::Bytes);
  if (!written.ok())
    return fail(ErrorCode::ValueTransformError(json_error_display(written.error())));
  return {};
}

}  // namespace velmoran
