// What a parsed JSON document holds, for comparing the scans that build no tree with it.
#pragma once

#include <cstddef>
#include <variant>

#include "common/data_type/json_value.h"

namespace velmoran::testing {

// The elements of every array of the document, at every depth.
inline std::size_t json_tree_element_count(const JsonNode& node) {
  std::size_t count = 0;
  if (const auto* elements = std::get_if<JsonArray>(&node.node)) {
    count += elements->size();
    for (const JsonNode& element : *elements) count += json_tree_element_count(element);
  } else if (const auto* members = std::get_if<JsonObject>(&node.node)) {
    for (const JsonMember& member : *members) count += json_tree_element_count(member.value);
  }
  return count;
}

}  // namespace velmoran::testing
