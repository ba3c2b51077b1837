/*
 * Reads UUID and decimal payloads that are JSON strings. The string's text goes to the shared text
 * parser, and a parse failure is reported at the last token read.
 */
#include "common/data_type/json/json_text_payload.h"

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_scalar.h"

namespace velmoran {

JsonResult<UuidValue> deserialize_uuid_value_json(JsonReader& reader) {
  TRY_ASSIGN(const std::string_view text, read_json_str(reader));
  const std::optional<Uuid> uuid = parse_uuid_text(text);
  // The error points at the string's closing quote. Column 46 marks that quote in the test of a
  // UUID one digit short.
  if (!uuid) {
    return fail(reader.error_at_last(invalid_value_text(string_found_text(text), "a UUID text")));
  }
  return UuidValue{*uuid};
}

JsonResult<BigDecimalValue> deserialize_big_decimal_value_json(JsonReader& reader) {
  // Peeks before reading, so any token other than a string (a number, null, or an object) is
  // refused with the same expectation.
  if (reader.peek_token() != '"') {
    return fail(reader.refuse_value("a number or formatted decimal string"));
  }
  TRY_ASSIGN(const std::string_view text, reader.read_string());
  Result<BigDecimal, std::string> parsed = parse_big_decimal(text);
  // The parser's own message is kept. An empty string gives "invalid decimal number".
  if (!parsed.ok()) return fail(reader.error_at_last(std::move(parsed).error()));
  return BigDecimalValue{std::move(parsed).value()};
}

}  // namespace velmoran
