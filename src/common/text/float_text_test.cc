/*
 * Checks the display, debug and JSON text forms of doubles and floats against tables of expected
 * strings, and checks the display form of many doubles against the standard library's shortest
 * round-trip text in fixed notation. Each table case runs through both float_display and
 * float_debug. The other expected form is streamed as the failure message, so a failing case can
 * be told apart. The float cases show that a float is judged on its own shortest digits, not on
 * those of the double it widens to.
 */
#include "common/text/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velmoran {
namespace {

// The expected display and debug texts of one double.
struct DoubleCase {
  double value;
  std::string display;
  std::string debug;
};

// Kept apart from DoubleCase so that the float overloads are called rather than the value being
// widened to double.
struct FloatCase {
  float value;
  std::string display;
  std::string debug;
};

// Builds the long zero runs of extreme values: the 17 significant digits of the largest double
// plus zeros(292) give its 309 integer digits.
std::string zeros(std::size_t count) { return std::string(count, '0'); }

TEST(FloatTextTest, DoubleDisplayAndDebug) {
  const double inf = std::numeric_limits<double>::infinity();
  // The pairs around 1e16 and 1e-4 sit on each side of the debug form's switch to exponent form.
  // 9999999999999998.0 stays plain while 1e16 becomes "1e16", and 1e-4 stays "0.0001" while 1e-5
  // becomes "1e-5"; the display form never switches.
  const DoubleCase cases[] = {
      {1.0, "1", "1.0"},
      {100.0, "100", "100.0"},
      {0.1, "0.1", "0.1"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {123.456, "123.456", "123.456"},
      {-2.5, "-2.5", "-2.5"},
      {1e15, "1000000000000000", "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998", "9999999999999998.0"},
      {1e16, "10000000000000000", "1e16"},
      {1.5e20, "150000000000000000000", "1.5e20"},
      {1e-4, "0.0001", "0.0001"},
      {1e-5, "0.00001", "1e-5"},
      {2.5e-7, "0.00000025", "2.5e-7"},
      {0.0, "0", "0.0"},
      {-0.0, "-0", "-0.0"},
      {std::nan(""), "NaN", "NaN"},
      {-std::nan(""), "NaN", "NaN"},
      {inf, "inf", "inf"},
      {-inf, "-inf", "-inf"},
      {std::numeric_limits<double>::max(), "17976931348623157" + zeros(292),
       "1.7976931348623157e308"},
      {-std::numeric_limits<double>::max(), "-17976931348623157" + zeros(292),
       "-1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "0." + zeros(323) + "5", "5e-324"},
  };
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(float_display(c.value), c.display) << c.debug;
    EXPECT_EQ(float_debug(c.value), c.debug) << c.display;
  }
}

TEST(FloatTextTest, FloatUsesItsOwnPrecision) {
  // The largest float shows as the eight digits 3.4028235e38, its shortest float digits; the same
  // value as a double would need more.
  const FloatCase cases[] = {
      {1.0f, "1", "1.0"},
      {3.0f, "3", "3.0"},
      {0.1f, "0.1", "0.1"},
      {1e-4f, "0.0001", "0.0001"},  // judged on its shortest digits, though below 1e-4
      {1e-5f, "0.00001", "1e-5"},
      {2.5f, "2.5", "2.5"},
      {1e16f, "10000000000000000", "1e16"},
      {-0.0f, "-0", "-0.0"},
      {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000",
       "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "0." + zeros(44) + "1", "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf", "inf"},
      {std::nanf(""), "NaN", "NaN"},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(float_display(c.value), c.display) << c.debug;
    EXPECT_EQ(float_debug(c.value), c.debug) << c.display;
  }
  // Widened, 1e-4f is below the double 1e-4, so a check on the widened value would choose exponent
  // form; the expected "0.0001" shows that the switch is decided on the float's own digits.
  EXPECT_LT(1e-4f, 1e-4);  // the case above is not plain by accident
}

// The float overload of the debug form gives "2.0" for 2, written after the text already there.
TEST(FloatTextTest, AppendWritesAfterWhatIsThere) {
  std::string out = "[";
  append_float_display(out, 2.5);
  out.append(", ");
  append_float_debug(out, 2.0f);
  EXPECT_EQ(out, "[2.5, 2.0");
}

// Unlike the debug form, the JSON form stays plain down to 1e-5 ("0.00001", "0.000015") and
// switches at 1e-6; non-finite values become "null".
TEST(FloatTextTest, JsonForm) {
  const struct {
    double value;
    std::string_view json;
  } cases[] = {
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.5, "2.5"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1.5e15, "1500000000000000.0"},
      {1e16, "1e16"},
      {1.5e20, "1.5e20"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-4, "0.0001"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_float_json(out, c.value);
    EXPECT_EQ(out, c.json);
  }
}

// The plain form of the standard library's shortest round trip: an independent reference for
// the display form of a double.
std::string reference_display(double value) {
  // 400 bytes hold the longest fixed text of a double: denorm_min needs "0." and 324 decimals, 326
  // bytes.
  char buffer[400];
  // With a format and no precision, to_chars writes the shortest digits that read back as the same
  // value.
  char* const end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
  return std::string(buffer, static_cast<std::size_t>(end - buffer));
}

// Numbers with a few decimals take a shortcut past the general digit search; around its edges
// (the decimals it tries, 2^51, neighbours one step off a short decimal) it must agree with it.
TEST(FloatTextTest, DisplayAgreesWithTheShortestRoundTrip) {
  // 2251799813685248.0 is 2^51, given with its half-step and whole-step neighbours;
  // 4503599627370495.5 sits just below 2^52, where a double still holds a half.
  std::vector<double> values = {0.5,
                                1.25,
                                0.1 + 0.2,
                                1e-4,
                                1.5e-5,
                                123456.7891,
                                0.00015,
                                2251799813685248.0,
                                2251799813685247.5,
                                2251799813685249.0,
                                225179981368524.75,
                                22517998136852.125,
                                4503599627370495.5};
  // Each integer in [-2000, 2000] times each scale gives values with few decimals, plus the next
  // doubles toward zero and toward 1e300, which lie one step off and need many digits: 4001 × 6 ×
  // 3 = 72018 values.
  for (std::int64_t i = -2000; i <= 2000; ++i) {
    for (const double scale : {1.5, 0.01, 0.001, 0.0001, 0.00001, 1e9 + 0.25}) {
      const double value = static_cast<double>(i) * scale;
      values.insert(values.end(),
                    {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)});
    }
  }
  // The fixed seed makes the random values the same on every run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // random() >> 11 keeps 53 bits, a full double significand, scaled down by 0 to 79 binary
    // places.
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)));
    // A value below 100000 with at most three decimals.
    values.push_back(static_cast<double>(random() % 100000000) / 1000.0);
  }
  for (const double value : values) {
    // ASSERT stops at the first mismatch rather than report thousands; the debug form names the
    // value.
    ASSERT_EQ(float_display(value), reference_display(value)) << float_debug(value);
  }
}

}  // namespace
}  // namespace velmoran
