/*
 * Reads the tagged forms of a JSON enumeration through JsonReader. read_json_variant_head takes
 * either a bare name or the opening "{name:"; the caller then reads the payload, and
 * close_json_variant consumes the "}" and gives back the level that enter_level took. Names are
 * matched by a linear byte comparison, and the index returned is the name's position in `names`.
 */
#include "common/codec/json_enum.h"

#include "common/codec/decode_texts.h"

namespace velmoran {

JsonResult<std::size_t> read_json_variant_name(JsonReader& reader,
                                               std::span<const std::string_view> names) {
  if (reader.peek_token() != '"') return fail(reader.refuse_value("variant identifier"));
  TRY_ASSIGN(const std::string_view name, reader.read_string());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  // After read_string, error_at_last points at the closing quote of the name just read.
  return fail(reader.error_at_last(unknown_variant_text(name, names)));
}

JsonResult<VariantHead> read_json_variant_head(JsonReader& reader,
                                               std::span<const std::string_view> names) {
  const int c = reader.peek_token();
  if (c == '"') {
    TRY_ASSIGN(const std::size_t index, read_json_variant_name(reader, names));
    return VariantHead{index, VariantForm::Bare};
  }
  if (c != '{') {
    return fail(
        reader.error_at_next(c == kJsonEnd ? "EOF while parsing a value" : "expected value"));
  }
  // The budget is checked before the brace is consumed, so a refusal points at the brace itself.
  TRY(reader.enter_level());
  reader.advance();
  TRY_ASSIGN(const std::size_t index, read_json_variant_name(reader, names));
  TRY(reader.expect_colon());
  return VariantHead{index, VariantForm::Entry};
}

JsonError json_bare_variant_error() {
  JsonError error;
  error.text = invalid_type_text("unit variant", "newtype variant");
  return error;
}

JsonResult<std::size_t> read_json_payload_variant(JsonReader& reader,
                                                  std::span<const std::string_view> names) {
  TRY_ASSIGN(const VariantHead head, read_json_variant_head(reader, names));
  if (head.form == VariantForm::Bare) return fail(json_bare_variant_error());
  return head.index;
}

JsonResult<void> close_json_variant(JsonReader& reader, JsonVariantEnd end) {
  const int c = reader.peek_token();
  if (c == '}') {
    reader.advance();
    reader.leave_level();
    return {};
  }
  if (c == kJsonEnd) return fail(reader.error_at_next("EOF while parsing an object"));
  // peek_token has already skipped whitespace, so the byte before the offending one may be a space
  // or the last byte of the payload.
  if (end == JsonVariantEnd::AtOffendingByte) return fail(reader.error_at_next("expected value"));
  return fail(reader.error_at_last("expected value"));
}

}  // namespace velmoran
