/*
 * Answers per-code-point Unicode questions by casting the code point to ICU's UChar32 and asking
 * ICU for its general category, a binary or integer property, or a simple case mapping. Each
 * function stands alone and keeps no state.
 */
#include "common/text/unicode_properties.h"

#include <unicode/uchar.h>

namespace velmoran {
namespace {

UChar32 icu_char(char32_t code_point) { return static_cast<UChar32>(code_point); }

}  // namespace

bool is_unprintable(char32_t code_point) {
  switch (u_charType(icu_char(code_point))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    // A space separator counts as unprintable unless it is U+0020 itself, so U+00A0 or U+3000 are
    // unprintable while the ASCII space is not.
    case U_SPACE_SEPARATOR:
      return code_point != U' ';
    default:
      return false;
  }
}

bool is_grapheme_extend(char32_t code_point) {
  return u_hasBinaryProperty(icu_char(code_point), UCHAR_GRAPHEME_EXTEND);
}

bool is_east_asian_wide(char32_t code_point) {
  const int width = u_getIntPropertyValue(icu_char(code_point), UCHAR_EAST_ASIAN_WIDTH);
  // Narrow, halfwidth, neutral and ambiguous widths all give false.
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool is_zero_width(char32_t code_point) {
  switch (u_charType(icu_char(code_point))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
      return true;
    default:
      return false;
  }
}

bool is_alphanumeric(char32_t code_point) { return u_isalnum(icu_char(code_point)) != 0; }

char32_t upper_case(char32_t code_point) {
  return static_cast<char32_t>(u_toupper(icu_char(code_point)));
}

char32_t lower_case(char32_t code_point) {
  return static_cast<char32_t>(u_tolower(icu_char(code_point)));
}

char32_t title_case(char32_t code_point) {
  return static_cast<char32_t>(u_totitle(icu_char(code_point)));
}

}  // namespace velmoran
