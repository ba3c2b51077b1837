#include "common/codec/msgpack_enum.h"

#include <fmt/format.h>

#include "common/codec/msgpack_scalar.h"
#include "common/text/utf8.h"

namespace velmoran {

namespace {

MpResult<std::size_t> match_variant_name(std::string_view name, bool from_bin,
                                         std::span<const std::string_view> names) {
  // Looked up for every value of a result: the first byte rules out most names cheaply.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view candidate = names[i];
    if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
        candidate == name) {
      return i;
    }
  }
  if (from_bin) return fail(MessagePackError::unknown_variant(utf8_lossy(name), names));
  return fail(MessagePackError::unknown_variant(name, names));
}

}  // namespace

std::string variant_index_text(std::size_t count) {
  return fmt::format("variant index 0 <= i < {}", count);
}

MpResult<std::size_t> read_variant_identifier(MsgpackInput& input,
                                              std::span<const std::string_view> names) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  switch (marker.kind()) {
    case MarkerClass::Str: {
      TRY_ASSIGN(const std::string_view name, input.read_str_or_bin(marker));
      if (!is_valid_utf8(name)) return fail(MessagePackError::invalid_utf8());
      return match_variant_name(name, false, names);
    }
    case MarkerClass::Bin: {
      TRY_ASSIGN(const std::string_view name, input.read_str_or_bin(marker));
      return match_variant_name(name, true, names);
    }
    case MarkerClass::Unsigned: {
      TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
      if (scalar.unsigned_value < names.size()) {
        return static_cast<std::size_t>(scalar.unsigned_value);
      }
      return fail(MessagePackError::invalid_value(scalar_found_text(scalar),
                                                  variant_index_text(names.size())));
    }
    default:
      return fail(reject_marker(input, marker, "variant identifier"));
  }
}

MpResult<VariantHead> read_variant_head(MsgpackInput& input,
                                        std::span<const std::string_view> names) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.kind() == MarkerClass::Map) {
    TRY_ASSIGN(const std::uint32_t count, input.read_length(marker));
    if (count != 1) return fail(MessagePackError::count_mismatch(count));
    TRY_ASSIGN(const std::size_t index, read_variant_identifier(input, names));
    return VariantHead{index, VariantForm::Entry};
  }
  input.put_back(marker);
  TRY_ASSIGN(const std::size_t index, read_variant_identifier(input, names));
  return VariantHead{index, VariantForm::Bare};
}

MpResult<std::size_t> read_payload_variant(MsgpackInput& input,
                                           std::span<const std::string_view> names) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, names));
  TRY(require_entry_form(head.form, "newtype variant"));
  return head.index;
}

MpResult<void> read_unit_payload(MsgpackInput& input, VariantForm form) {
  if (form == VariantForm::Bare) return {};
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.kind() != MarkerClass::Nil)
    return fail(MessagePackError::marker_mismatch(marker.byte));
  return {};
}

MpResult<void> require_entry_form(VariantForm form, std::string_view expected) {
  if (form == VariantForm::Entry) return {};
  return fail(MessagePackError::invalid_type("unit variant", expected));
}

}  // namespace velmoran
