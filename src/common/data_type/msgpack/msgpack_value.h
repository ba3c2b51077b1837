// MessagePack readers of the two central enumerations of the value model: `Value` (a cell, a
// property, an element of a vector) and `ValueType` (the type of a column or of a vector's
// elements), with their lists.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/codec/msgpack_input.h"
#include "common/codec/variant_name_index.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"

namespace velmoran {

// One Value: a one-entry map {variant identifier: payload}, or the bare identifier of None
// (the integer 0, the text "None"); any other bare variant fails, expecting "newtype variant".
MpResult<Value> deserialize_value_mp(MsgpackInput& input);
// A list of Value (an array, or an empty bin).
MpResult<std::vector<Value>> deserialize_value_list_mp(MsgpackInput& input);

// One ValueType: a bare lower-case name or index for the unit kinds, or a one-entry map;
// "vector" carries a whole ValueType, "bigdecimal" two numbers, "geometry" a u16.
MpResult<ValueType> deserialize_value_type_mp(MsgpackInput& input);
// A list of ValueType (an array, or an empty bin).
MpResult<std::vector<ValueType>> deserialize_value_type_list_mp(MsgpackInput& input);

// The column value types of an Arrow result, from a response's metadata bytes; empty when
// the bytes are empty or cannot be read. Bytes after the list are ignored.
std::vector<ValueType> decode_column_value_types(std::string_view bytes);

// Variant lookups by the 37 names of Value and the 38 lower-case names of ValueType
// (value_kind_names, value_type_serialized_names), shared with the JSON readers: exact and
// with case; an unknown name is the unknown-variant failure listing them all, an index out
// of range the invalid-value failure naming the range.
MpResult<ValueKind> match_value_variant(std::string_view name);

namespace msgpack_detail {
// The variant names again from the kind list, so that their index is built at compile time.
inline constexpr std::string_view kValueVariantNames[] = {
#define VELMORAN_VALUE_KIND(name, payload_type, is_boxed, member) #name,
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND
};
}  // namespace msgpack_detail

// The names of Value, indexed (the same list as value_kind_names).
inline constexpr VariantNameIndex kValueVariants{msgpack_detail::kValueVariantNames};
MpResult<ValueKind> value_variant_from_index(std::uint64_t index);
MpResult<ValueTypeKind> match_value_type_variant(std::string_view name);
MpResult<ValueTypeKind> value_type_variant_from_index(std::uint64_t index);

}  // namespace velmoran
