// Enumerations in MessagePack: a one-entry map whose key is the variant identifier and
// whose value the payload, or a bare identifier with nothing after it. The one-entry map
// takes no level of the nesting budget.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/codec/msgpack_input.h"
#include "common/codec/variant_head.h"
#include "common/codec/variant_name_index.h"

namespace velmoran {

// "variant index 0 <= i < {count}"
std::string variant_index_text(std::size_t count);

// One variant identifier: a str or bin compared whole with `names` (an unknown name is an
// unknown-variant failure listing them all; a str that is not UTF-8 is InvalidUtf8; an
// unknown bin is shown with invalid sequences replaced), or an unsigned-marker index below
// the count. Everything else is an invalid type expecting "variant identifier".
MpResult<std::size_t> read_variant_identifier(MsgpackInput& input,
                                              std::span<const std::string_view> names);
// The same, the names looked up in their index.
MpResult<std::size_t> read_variant_identifier(MsgpackInput& input, const VariantNameIndex& names);

// Reads the first marker of an enumeration and its identifier. A map of other than one
// entry is a CountMismatch carrying its count.
MpResult<VariantHead> read_variant_head(MsgpackInput& input,
                                        std::span<const std::string_view> names);
MpResult<VariantHead> read_variant_head(MsgpackInput& input, const VariantNameIndex& names);

// The index of a variant of an enumeration whose every variant carries a payload: a bare
// identifier fails after it was read, expecting "newtype variant"; the payload follows.
MpResult<std::size_t> read_payload_variant(MsgpackInput& input,
                                           std::span<const std::string_view> names);

// The payload of a unit variant: nil in the entry form (any other marker is a
// MarkerMismatch), nothing in the bare form.
MpResult<void> read_unit_payload(MsgpackInput& input, VariantForm form);

// A variant that carries a payload met in the bare form: an invalid type "unit variant",
// expecting `expected` ("newtype variant" or "tuple variant").
MpResult<void> require_entry_form(VariantForm form, std::string_view expected);

}  // namespace velmoran
