/*
 * Reads a tagged enumeration's identifier from MessagePack, by name (str or bin) or by index
 * (unsigned), and the head telling whether the variant came bare or as a one-entry map. The public
 * overloads wrap a plain name list or a VariantNameIndex into VariantNames, so both share
 * read_identifier and read_head. Callers then check the form: read_payload_variant insists on the
 * map entry, read_unit_payload takes a bare name or a nil after it.
 */
#include "common/codec/msgpack_enum.h"

#include <fmt/format.h>

#include <optional>

#include "common/codec/msgpack_scalar.h"
#include "common/text/utf8.h"

namespace velmoran {

namespace {

// A list of names, looked up in an index when it has one: what an identifier is matched with.
struct VariantNames {
  std::span<const std::string_view> names;
  const VariantNameIndex* index = nullptr;

  // With an index the lookup is left wholly to it; otherwise the list is scanned and the first
  // equal name wins.
  std::optional<std::size_t> find(std::string_view name) const {
    if (index != nullptr) return index->find(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return std::nullopt;
  }
};

// Every name is ASCII, so a str that matches one is UTF-8: only a str that matches none is
// checked, to tell the invalid UTF-8 from the unknown name.
MpResult<std::size_t> match_variant_name(std::string_view name, MarkerClass kind,
                                         const VariantNames& names) {
  if (const std::optional<std::size_t> index = names.find(name)) return *index;
  // A bin name is never UTF-8-checked and is shown through utf8_lossy; a str that fails the check
  // is reported as invalid UTF-8 rather than unknown.
  if (kind == MarkerClass::Bin) {
    return fail(MessagePackError::unknown_variant(utf8_lossy(name), names.names));
  }
  if (!is_valid_utf8(name)) return fail(MessagePackError::invalid_utf8());
  return fail(MessagePackError::unknown_variant(name, names.names));
}

MpResult<std::size_t> read_identifier(MsgpackInput& input, const VariantNames& names) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  switch (marker.kind()) {
    case MarkerClass::Str:
    case MarkerClass::Bin: {
      TRY_ASSIGN(const std::string_view name, input.read_str_or_bin(marker));
      return match_variant_name(name, marker.kind(), names);
    }
    case MarkerClass::Unsigned: {
      TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
      // Numbers index the list directly: with three names, 2 is accepted and 3 fails quoting
      // variant_index_text(3).
      if (scalar.unsigned_value < names.names.size()) {
        return static_cast<std::size_t>(scalar.unsigned_value);
      }
      return fail(MessagePackError::invalid_value(scalar_found_text(scalar),
                                                  variant_index_text(names.names.size())));
    }
    default:
      return fail(reject_marker(input, marker, "variant identifier"));
  }
}

MpResult<VariantHead> read_head(MsgpackInput& input, const VariantNames& names) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (marker.kind() == MarkerClass::Map) {
    TRY_ASSIGN(const std::uint32_t count, input.read_length(marker));
    // Zero or two entries fail on the count before any key is read.
    if (count != 1) return fail(MessagePackError::count_mismatch(count));
    TRY_ASSIGN(const std::size_t index, read_identifier(input, names));
    return VariantHead{index, VariantForm::Entry};
  }
  // The marker is returned so read_identifier takes it again as a bare name or index.
  input.put_back(marker);
  TRY_ASSIGN(const std::size_t index, read_identifier(input, names));
  return VariantHead{index, VariantForm::Bare};
}

}  // namespace

std::string variant_index_text(std::size_t count) {
  return fmt::format("variant index 0 <= i < {}", count);
}

MpResult<std::size_t> read_variant_identifier(MsgpackInput& input,
                                              std::span<const std::string_view> names) {
  return read_identifier(input, VariantNames{names});
}

MpResult<std::size_t> read_variant_identifier(MsgpackInput& input, const VariantNameIndex& names) {
  return read_identifier(input, VariantNames{names.names(), &names});
}

MpResult<VariantHead> read_variant_head(MsgpackInput& input,
                                        std::span<const std::string_view> names) {
  return read_head(input, VariantNames{names});
}

MpResult<VariantHead> read_variant_head(MsgpackInput& input, const VariantNameIndex& names) {
  return read_head(input, VariantNames{names.names(), &names});
}

MpResult<std::size_t> read_payload_variant(MsgpackInput& input,
                                           std::span<const std::string_view> names) {
  TRY_ASSIGN(const VariantHead head, read_variant_head(input, names));
  TRY(require_entry_form(head.form, "newtype variant"));
  return head.index;
}

MpResult<void> read_unit_payload(MsgpackInput& input, VariantForm form) {
  // A bare variant has nothing after it; the entry form must hold a nil value, any other marker
  // failing with its byte.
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
