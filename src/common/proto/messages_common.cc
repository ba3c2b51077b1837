/*
 * Maps each Object variant index to its case name through a table with one entry per variant, the
 * empty text standing for the unset index 0. object_variant_name returns the empty text for any
 * index past the table; object_variant_names drops entry 0.
 */
#include "common/proto/messages_common.h"

#include <array>

namespace velmoran {
namespace {

constexpr std::array<std::string_view, std::variant_size_v<Object>> kVariantNames = {
    "",
    "ValueBool",
    "ValueStr",
    "ValueFloat",
    "ValueDouble",
    "ValueI32",
    "ValueI64",
    "ValueU64",
    "ValueArray",
    "ValueVid",
    "ValueVertex",
    "ValueEdge",
    "ValueEid",
    "ValuePath",
    "ValuePathWithProperty",
    "ValueGraphSchema",
    "ValueVertexSchema",
    "ValueEdgeSchema",
    "ValueIndexSchema",
    "ValueVertexTypePair",
    "ValueU32",
};

}  // namespace

std::string_view object_variant_name(std::size_t tag) {
  return tag < kVariantNames.size() ? kVariantNames[tag] : std::string_view();
}

std::span<const std::string_view> object_variant_names() {
  return std::span<const std::string_view>(kVariantNames).subspan(1);
}

}  // namespace velmoran
