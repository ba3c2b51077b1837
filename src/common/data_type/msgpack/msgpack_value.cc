/*
 * Reads Value and ValueType from MessagePack. Each read starts with a variant head: an identifier
 * in name or index form, plus whether a payload entry follows. deserialize_value_mp sends payload
 * entries to the table from msgpack_value_payload_readers by variant index and handles bare
 * identifiers apart. deserialize_value_type_mp recurses for Vector element types inside a
 * variant-chain budget. Geometry reads a u16, BigDecimal a tuple of u8 and i8, and every other
 * type kind a unit payload. The lookup functions at the end turn a variant name or index into
 * ValueKind or ValueTypeKind, with the same error texts the readers give.
 */
#include "common/data_type/msgpack/msgpack_value.h"

#include <optional>

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/data_type/msgpack/msgpack_value_payloads.h"

namespace velmoran {

namespace {

// The variant names again from the kind list, so that their index is built at compile time.
constexpr std::string_view kValueTypeVariantNames[] = {
#define VELMORAN_VALUE_TYPE_KIND(name, serialized_name) serialized_name,
#include "common/data_type/value_type_kinds.def"
#undef VELMORAN_VALUE_TYPE_KIND
};
// The name index is built at compile time from the list above, so its positions match the order in
// the .def file.
constexpr VariantNameIndex kValueTypeVariants{kValueTypeVariantNames};

// ---- ValueType payloads.

struct BigDecimalNumbers {
  std::uint8_t first = 0;
  std::int8_t second = 0;
};

// The two tuple members are named by position, "0" and "1". Each has a reader for its number and a
// byte-taking form.
const MsgpackField<BigDecimalNumbers> kBigDecimalNumberFields[] = {
    {"0", read_member<&BigDecimalNumbers::first, read_number<std::uint8_t>>,
     take_byte_member<&BigDecimalNumbers::first>},
    {"1", read_member<&BigDecimalNumbers::second, read_number<std::int8_t>>,
     take_byte_member<&BigDecimalNumbers::second>},
};
// accepts_map is false, so a map where the tuple payload belongs is refused.
const MsgpackRecordLayout<BigDecimalNumbers> kBigDecimalNumbers{
    "tuple variant ValueType::BigDecimal", kBigDecimalNumberFields, /*accepts_map=*/false};

// The element type of a vector: chains of vectors recurse through here, so this frame holds
// nothing else.
MpResult<ValueType> read_vector_element_type(MsgpackInput& input, VariantForm form) {
  // enter_variant_chain limits how deeply Vector types may nest; going past it fails before the
  // recursion.
  TRY(require_entry_form(form, "newtype variant"));
  TRY(input.enter_variant_chain());
  TRY_ASSIGN(ValueType element, deserialize_value_type_mp(input));
  input.leave_variant_chain();
  return ValueType::vector(std::move(element));
}

// Marked noinline, so the rarer type kinds do not add to the frame of the Vector recursion path.
[[gnu::noinline]] MpResult<ValueType> read_other_value_type(MsgpackInput& input, ValueTypeKind kind,
                                                            VariantForm form) {
  switch (kind) {
    case ValueTypeKind::Geometry: {
      TRY(require_entry_form(form, "newtype variant"));
      TRY_ASSIGN(const std::uint16_t number, read_number<std::uint16_t>(input));
      return ValueType::geometry(number);
    }
    case ValueTypeKind::BigDecimal: {
      TRY(require_entry_form(form, "tuple variant"));
      TRY_ASSIGN(const BigDecimalNumbers numbers, read_record(input, kBigDecimalNumbers));
      return ValueType::big_decimal(numbers.first, numbers.second);
    }
    // Every other type kind carries no data, so its payload must be unit in whichever form
    // read_unit_payload accepts.
    default: {
      TRY(read_unit_payload(input, form));
      return ValueType(kind);
    }
  }
}

// A bare identifier: None, or a variant that needs a payload met without one.
[[gnu::noinline]] MpResult<Value> read_bare_value(std::size_t index) {
  // Index 0 is None and needs no payload. Any other bare identifier fails with the newtype-variant
  // form error.
  if (index != 0) TRY(require_entry_form(VariantForm::Bare, "newtype variant"));
  return Value{};
}

}  // namespace

// Nested values recurse through here, so the frame holds the head alone.
MpResult<Value> deserialize_value_mp(MsgpackInput& input) {
  MpResult<VariantHead> head = read_variant_head(input, kValueVariants);
  if (!head.ok()) return failed<Value>(std::move(head).error());
  // Only the entry form carries a payload. The reader is chosen by the head's index, so that table
  // must stay in the variant order of kValueVariants.
  if (head->form == VariantForm::Entry) return msgpack_value_payload_readers()[head->index](input);
  return read_bare_value(head->index);
}

MpResult<std::vector<Value>> deserialize_value_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<Value>(input, deserialize_value_mp, "enum Value");
}

MpResult<ValueType> deserialize_value_type_mp(MsgpackInput& input) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, kValueTypeVariants));
  const auto kind = static_cast<ValueTypeKind>(head.index);
  if (kind == ValueTypeKind::Vector) return read_vector_element_type(input, head.form);
  return read_other_value_type(input, kind, head.form);
}

MpResult<std::vector<ValueType>> deserialize_value_type_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<ValueType>(input, deserialize_value_type_mp, "enum ValueType");
}

// Any failure gives an empty list, so a caller cannot tell broken bytes from a list with no types.
std::vector<ValueType> decode_column_value_types(std::string_view bytes) {
  MsgpackInput input(bytes);
  MpResult<std::vector<ValueType>> types = deserialize_value_type_list_mp(input);
  if (!types.ok()) return {};
  return std::move(types).value();
}

namespace {

template <typename Kind>
MpResult<Kind> variant_by_name(std::string_view name, const VariantNameIndex& names) {
  // A known name gives the kind at its position in the index. An unknown one fails with the name
  // and the full list of expected names.
  if (const std::optional<std::size_t> index = names.find(name)) return static_cast<Kind>(*index);
  return fail(MessagePackError::unknown_variant(name, names.names()));
}

template <typename Kind>
MpResult<Kind> variant_by_index(std::uint64_t index, std::span<const std::string_view> names) {
  // The index must be below the number of names. With two names, 2 fails with a text naming the
  // range 0 <= i < 2.
  if (index < names.size()) return static_cast<Kind>(index);
  return fail(
      MessagePackError::invalid_value(integer_found_text(index), variant_index_text(names.size())));
}

}  // namespace

MpResult<ValueKind> match_value_variant(std::string_view name) {
  return variant_by_name<ValueKind>(name, kValueVariants);
}

MpResult<ValueKind> value_variant_from_index(std::uint64_t index) {
  return variant_by_index<ValueKind>(index, value_kind_names());
}

MpResult<ValueTypeKind> match_value_type_variant(std::string_view name) {
  return variant_by_name<ValueTypeKind>(name, kValueTypeVariants);
}

MpResult<ValueTypeKind> value_type_variant_from_index(std::uint64_t index) {
  return variant_by_index<ValueTypeKind>(index, value_type_serialized_names());
}

}  // namespace velmoran
