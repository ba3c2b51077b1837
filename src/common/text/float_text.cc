#include "common/text/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <system_error>

namespace velmoran {
namespace {

// A finite, non-negative float as its shortest round-trip digits: the value is
// 0.d1d2...dn × 10^point, so `point` digits stand before the decimal point.
struct ShortestDigits {
  char buffer[24];
  std::size_t size = 0;  // no leading zeros, no trailing zeros but for "0" itself
  int point = 0;

  std::string_view digits() const { return {buffer, size}; }
};

// The digits of `value` without its trailing zeros, which move into the point.
void set_integer_digits(ShortestDigits& result, std::uint64_t value, int fraction_digits) {
  result.size = static_cast<std::size_t>(
      std::to_chars(result.buffer, result.buffer + sizeof result.buffer, value).ptr -
      result.buffer);
  result.point = static_cast<int>(result.size) - fraction_digits;
  while (result.size > 1 && result.buffer[result.size - 1] == '0') --result.size;
}

// Most numbers of a result have a few decimals (prices, scores, counts): for them the digits
// come from one integer instead of the general shortest-digits search. `magnitude` is k / 10^f
// for a small f when k = round(magnitude × 10^f) gives it back divided by 10^f: the division
// of two exact doubles is correctly rounded, so that is the round trip itself. Below 2^51 the
// product is off by less than a quarter and the value's gap to its neighbours is under half of
// 10^-f, so k is the only candidate with f decimals (found by adding a half and truncating,
// which needs no rounding-mode call), and the first f that fits gives the fewest digits, as
// the general search would.
bool set_few_decimals_digits(ShortestDigits& result, double magnitude) {
  constexpr double kLimit = 2251799813685248.0;  // 2^51
  constexpr double kScales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
  if (!(magnitude < kLimit)) return false;
  const auto whole = static_cast<std::uint64_t>(magnitude + 0.5);
  if (static_cast<double>(whole) == magnitude) {
    set_integer_digits(result, whole, 0);
    return true;
  }
  for (int f = 1; f < static_cast<int>(std::size(kScales)); ++f) {
    const double scale = kScales[f];
    const double scaled = magnitude * scale;
    if (!(scaled < kLimit)) return false;
    const auto k = static_cast<std::uint64_t>(scaled + 0.5);
    if (static_cast<double>(k) / scale == magnitude) {
      set_integer_digits(result, k, f);
      return true;
    }
  }
  return false;
}

template <typename Float>
void set_searched_digits(ShortestDigits& result, Float magnitude) {
  // "d.ddde±xx": the longest is a 17-digit mantissa with a 3-digit exponent.
  char text_buffer[32];
  const auto [end, error] = std::to_chars(text_buffer, text_buffer + sizeof text_buffer, magnitude,
                                          std::chars_format::scientific);
  (void)error;  // the buffer holds any scientific form of a float
  const std::string_view text(text_buffer, static_cast<std::size_t>(end - text_buffer));
  const std::size_t e = text.find('e');
  for (const char c : text.substr(0, e)) {
    if (c != '.') result.buffer[result.size++] = c;
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e + 1);
  const char* first = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);
  result.point = exponent + 1;
}

ShortestDigits shortest_digits(double magnitude) {
  ShortestDigits result;
  if (!set_few_decimals_digits(result, magnitude)) set_searched_digits(result, magnitude);
  return result;
}

ShortestDigits shortest_digits(float magnitude) {
  ShortestDigits result;
  set_searched_digits(result, magnitude);
  return result;
}

void append_zeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

// Plain notation: "123", "1.5", "0.001"; with `fraction_required`, "123.0".
void append_plain(std::string& out, const ShortestDigits& d, bool fraction_required) {
  const std::string_view digits = d.digits();
  const int n = static_cast<int>(digits.size());
  if (d.point <= 0) {
    out.append("0.");
    append_zeros(out, -d.point);
    out.append(digits);
  } else if (d.point >= n) {
    out.append(digits);
    append_zeros(out, d.point - n);
    if (fraction_required) out.append(".0");
  } else {
    const auto split = static_cast<std::size_t>(d.point);
    out.append(digits.substr(0, split));
    out.push_back('.');
    out.append(digits.substr(split));
  }
}

// Exponent notation: "1e16", "1.5e-7".
void append_exponent(std::string& out, const ShortestDigits& d) {
  const std::string_view digits = d.digits();
  out.push_back(digits.front());
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits.substr(1));
  }
  out.push_back('e');
  out.append(std::to_string(d.point - 1));
}

// Writes NaN, the infinities and the sign; returns whether a finite magnitude is left to write.
template <typename Float>
bool append_special_or_sign(std::string& out, Float value) {
  if (std::isnan(value)) {
    out.append("NaN");
    return false;
  }
  if (std::signbit(value)) out.push_back('-');
  if (std::isinf(value)) {
    out.append("inf");
    return false;
  }
  return true;
}

template <typename Float>
void append_display(std::string& out, Float value) {
  if (!append_special_or_sign(out, value)) return;
  append_plain(out, shortest_digits(std::fabs(value)), false);
}

template <typename Float>
void append_debug(std::string& out, Float value) {
  if (!append_special_or_sign(out, value)) return;
  const ShortestDigits d = shortest_digits(std::fabs(value));
  // Judged on the shortest digits, not the binary value: the float nearest 1e-4 stays plain.
  const int exponent = d.point - 1;  // 0 for zero itself
  if (exponent >= 16 || exponent < -4) {
    append_exponent(out, d);
  } else {
    append_plain(out, d, true);
  }
}

template <typename Float>
std::string to_text(Float value, void (*append)(std::string&, Float)) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace

void append_float_display(std::string& out, double value) { append_display(out, value); }
void append_float_display(std::string& out, float value) { append_display(out, value); }
std::string float_display(double value) { return to_text<double>(value, append_float_display); }
std::string float_display(float value) { return to_text<float>(value, append_float_display); }

void append_float_debug(std::string& out, double value) { append_debug(out, value); }
void append_float_debug(std::string& out, float value) { append_debug(out, value); }
std::string float_debug(double value) { return to_text<double>(value, append_float_debug); }
std::string float_debug(float value) { return to_text<float>(value, append_float_debug); }

void append_float_json(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  if (std::signbit(value)) out.push_back('-');
  const ShortestDigits d = shortest_digits(std::fabs(value));
  const int n = static_cast<int>(d.size);
  const int p = d.point;
  if (p > 16 || p <= -5) {
    append_exponent(out, d);
  } else {
    append_plain(out, d, p >= n);
  }
}

}  // namespace velmoran
