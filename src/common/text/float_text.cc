#include "common/text/float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace velmoran {
namespace {

// A finite, non-negative float as its shortest round-trip digits: the value is
// 0.d1d2...dn × 10^point, so `point` digits stand before the decimal point.
struct ShortestDigits {
  std::string digits;  // no leading zeros, no trailing zeros but for "0" itself
  int point;
};

template <typename Float>
ShortestDigits shortest_digits(Float magnitude) {
  // "d.ddde±xx": the longest is a 17-digit mantissa with a 3-digit exponent.
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  (void)error;  // the buffer holds any scientific form of a float
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  ShortestDigits result;
  for (const char c : text.substr(0, e)) {
    if (c != '.') result.digits.push_back(c);
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e + 1);
  const char* first = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);
  result.point = exponent + 1;
  return result;
}

void append_zeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

// Plain notation: "123", "1.5", "0.001"; with `fraction_required`, "123.0".
void append_plain(std::string& out, const ShortestDigits& d, bool fraction_required) {
  const int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out.append("0.");
    append_zeros(out, -d.point);
    out.append(d.digits);
  } else if (d.point >= n) {
    out.append(d.digits);
    append_zeros(out, d.point - n);
    if (fraction_required) out.append(".0");
  } else {
    const auto split = static_cast<std::size_t>(d.point);
    out.append(d.digits, 0, split);
    out.push_back('.');
    out.append(d.digits, split);
  }
}

// Exponent notation: "1e16", "1.5e-7".
void append_exponent(std::string& out, const ShortestDigits& d) {
  out.push_back(d.digits.front());
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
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
  const int n = static_cast<int>(d.digits.size());
  const int p = d.point;
  if (p > 16 || p <= -5) {
    append_exponent(out, d);
  } else {
    append_plain(out, d, p >= n);
  }
}

}  // namespace velmoran
