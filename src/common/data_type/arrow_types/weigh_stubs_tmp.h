// TEMPORARY: stand-ins until the helpers' functions land.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/codec/json_error.h"
#include "common/data_type/json_value.h"
#include "common/text/result.h"

namespace velmoran {
// The digit count of 2^(bits - 1), the smallest magnitude of that many bits, so no integer of
// `bits` bits prints fewer digits. For example, 5 bits give floor(4 × 0.30103…) + 1 = 2, and 16 is
// the least such value; 0 bits count as the one digit of zero.
inline std::size_t least_integer_digits(std::size_t bits) {
  if (bits == 0) return 1;
  return static_cast<std::size_t>(std::floor(static_cast<double>(bits - 1) * 0.30102999566398120)) + 1;
}
inline std::size_t json_array_element_count(std::string_view) { return 0; }
inline std::size_t least_geojson_text(std::span<const std::uint8_t>) { return 0; }
// Parses `in` under `form` into a JsonValue and appends its document to `out` in compact form.
inline JsonResult<void> append_json_compact_text(std::string& out, std::string_view in, JsonForm form) {
  TRY_ASSIGN(JsonValue v, parse_json_text(in, form));
  append_json_compact(out, v.document);
  return {};
}
}  // namespace velmoran
