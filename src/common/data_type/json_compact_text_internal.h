// The compact text writer with its bound of the text written, superseded members included,
// given: the tests find both sides of it with documents far shorter than a row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/codec/json_reader.h"

namespace velmoran {

// append_json_compact_text, full also once `out` holds more than `superseded_bound` bytes (at
// most its own bound, twice the room of a row, which is past the cap).
JsonResult<void> append_json_compact_text_within(std::string& out, std::string_view input,
                                                 JsonForm form, std::size_t superseded_bound);

}  // namespace velmoran
