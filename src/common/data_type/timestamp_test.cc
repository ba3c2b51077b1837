/*
 * Checks each time format against fixed instants, including both ends of the supported range, a
 * leap day and a century year without one, and that values outside the range fail conversion but
 * still display as their number.
 */
#include "common/data_type/timestamp.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

std::string formatted(std::int64_t micros, TimeFormat format) {
  std::string out;
  append_time_value(out, micros, format);
  return out;
}

struct TimeCase {
  std::int64_t micros;
  const char* timestamp;
  const char* date;
  const char* time;
  const char* date_time;
};

TEST(TimestampTest, FourFormats) {
  // -1 floors to the previous second and day; kMin and kMax are the inclusive ends of the range;
  // 2000 is a leap year because it divides by 400, while 1900 divides by 100 only, so its February
  // ends on the 28th.
  const TimeCase cases[] = {
      {1234567, "1970-01-01 00:00:01.234", "1970-01-01", "00:00:01",
       "1970-01-01T00:00:01.234+0000"},
      {0, "1970-01-01 00:00:00.000", "1970-01-01", "00:00:00", "1970-01-01T00:00:00.000+0000"},
      {-1, "1969-12-31 23:59:59.999", "1969-12-31", "23:59:59", "1969-12-31T23:59:59.999+0000"},
      {-1000000, "1969-12-31 23:59:59.000", "1969-12-31", "23:59:59",
       "1969-12-31T23:59:59.000+0000"},
      {kMinTimestampMicros, "0000-01-01 00:00:00.000", "0000-01-01", "00:00:00",
       "0000-01-01T00:00:00.000+0000"},
      {kMaxTimestampMicros, "9999-12-31 23:59:59.999", "9999-12-31", "23:59:59",
       "9999-12-31T23:59:59.999+0000"},
      // A leap day, and the end of a century year that is no leap year.
      {951782400000000, "2000-02-29 00:00:00.000", "2000-02-29", "00:00:00",
       "2000-02-29T00:00:00.000+0000"},
      {-2203891200000001, "1900-02-28 23:59:59.999", "1900-02-28", "23:59:59",
       "1900-02-28T23:59:59.999+0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.micros, TimeFormat::Timestamp), c.timestamp) << c.micros;
    EXPECT_EQ(formatted(c.micros, TimeFormat::Date), c.date) << c.micros;
    EXPECT_EQ(formatted(c.micros, TimeFormat::Time), c.time) << c.micros;
    EXPECT_EQ(formatted(c.micros, TimeFormat::DateTime), c.date_time) << c.micros;
  }
}

TEST(TimestampTest, ConversionKeepsNanoseconds) {
  const auto time = timestamp_from_micros(-1);
  ASSERT_TRUE(time.ok());
  // Unlike the display, which cuts to milliseconds, conversion keeps every microsecond: -1 gives
  // 999999000 nanoseconds.
  EXPECT_EQ(*time, (CivilTime{1969, 12, 31, 23, 59, 59, 999999000}));
}

TEST(TimestampTest, OutOfRangeFailsAndShowsTheNumber) {
  // One microsecond past each inclusive end is the first value refused.
  for (const std::int64_t micros : {kMaxTimestampMicros + 1, kMinTimestampMicros - 1}) {
    const auto time = timestamp_from_micros(micros);
    ASSERT_FALSE(time.ok());
    EXPECT_EQ(time.error().kind(), ErrorKind::InvalidTimestamp);
    EXPECT_EQ(time.error().message(),
              "invalid timestamp: " + std::to_string(micros) +
                  ", Timestamp only ranges from -62167219200000000('0000-01-01 00:00:00.000000') "
                  "to 253402300799999999('9999-12-31 23:59:59.999999')");
    EXPECT_EQ(formatted(micros, TimeFormat::DateTime), std::to_string(micros));
  }
  // INT64_MIN is refused by the range check before any arithmetic and printed in full.
  EXPECT_EQ(formatted(INT64_MIN, TimeFormat::Date), "-9223372036854775808");
}

}  // namespace
}  // namespace velmoran
