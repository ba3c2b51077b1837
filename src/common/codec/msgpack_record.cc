/*
 * Builds the length text of a record failure, "struct Tag with 3 elements", with "element" for
 * exactly one.
 */
#include "common/codec/msgpack_record.h"

#include <fmt/format.h>

namespace velmoran {

std::string record_length_text(std::string_view expected, std::size_t field_count) {
  return fmt::format("{} with {} {}", expected, field_count,
                     field_count == 1 ? "element" : "elements");
}

}  // namespace velmoran
