/*
 * Turns microsecond time stamps into UTC calendar fields and into text. The range is checked
 * first; civil_time_of then floor-divides into whole seconds and days, so times before 1970 land
 * on the earlier second and day, and civil_from_days maps the day count to a date. The text is
 * built in a fixed TimeText buffer and appended to the caller's string once; a value out of range
 * is shown as its plain integer instead.
 */
#include "common/data_type/timestamp.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/text/integer_text.h"

namespace velmoran {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;

// C++ division truncates toward zero; this rounds down instead: floor_div(-1, 1000000) has
// quotient 0, remainder -1 and differing signs, so it gives -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date, by whole 400-year eras.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;  // shift the origin to 0000-03-01
  // An era is 400 years of 146097 days; flooring keeps day_of_era within 0 to 146096 even when
  // days is negative.
  const std::int64_t era = floor_div(days, 146097);
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // The divisions take out the leap days within the era, so that dividing by 365 gives the year of
  // the era, 0 to 399.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;  // 0 is March
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  // Shifted months 10 and 11 are January and February, which fall in the next calendar year, so
  // the year below adds 1 when month is at most 2.
  const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
  return {year, month, day};
}

std::string out_of_range_message(std::int64_t micros) {
  return fmt::format(
      "invalid timestamp: {}, Timestamp only ranges from {}('0000-01-01 00:00:00.000000') to "
      "{}('9999-12-31 23:59:59.999999')",
      micros, kMinTimestampMicros, kMaxTimestampMicros);
}

// A formatted time is at most "9999-12-31T23:59:59.999+0000": it is written into a fixed
// buffer two digits at a time and appended once, since a column of time stamps formats one
// per cell.
class TimeText {
 public:
  void two_digits(unsigned value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // value % 100 picks a pair from the table, so a value over 99 writes only its last two digits.
    std::memcpy(end_, kPairs + 2 * (value % 100), 2);
    end_ += 2;
  }
  // The years of the time stamps' range, 0 to 9999.
  void year(std::int32_t year) {
    two_digits(static_cast<unsigned>(year) / 100);
    two_digits(static_cast<unsigned>(year) % 100);
  }
  void put(char c) { *end_++ = c; }
  void put(std::string_view text) { end_ = std::copy(text.begin(), text.end(), end_); }
  std::string_view text() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

 private:
  // put never checks the end, so every format must fit in these 32 bytes; the longest, DateTime,
  // takes 28.
  char buffer_[32];
  char* end_ = buffer_;
};

void append_date(TimeText& out, const CivilTime& time) {
  out.year(time.year);
  out.put('-');
  out.two_digits(time.month);
  out.put('-');
  out.two_digits(time.day);
}

void append_clock(TimeText& out, const CivilTime& time) {
  out.two_digits(time.hour);
  out.put(':');
  out.two_digits(time.minute);
  out.put(':');
  out.two_digits(time.second);
}

void append_milliseconds(TimeText& out, const CivilTime& time) {
  // Example: 1234567 micros leave 234567 micros, so 234567000 nanoseconds and 234 milliseconds,
  // written as '.', '2' and "34".
  const unsigned milliseconds = time.nanosecond / 1000000 % 1000;
  out.put('.');
  out.put(static_cast<char>('0' + milliseconds / 100));
  out.two_digits(milliseconds % 100);
}

CivilTime civil_time_of(std::int64_t micros) {
  const std::int64_t seconds = floor_div(micros, kMicrosPerSecond);
  // Because seconds is floored, sub_second is always 0 to 999999: -1 gives seconds -1 and
  // sub_second 999999.
  const std::int64_t sub_second = micros - seconds * kMicrosPerSecond;
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  // Likewise 0 to 86399: seconds -1 gives day -1 at second 86399, which is 23:59:59 on 1969-12-31.
  const std::int64_t second_of_day = seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);
  CivilTime time;
  time.year = static_cast<std::int32_t>(date.year);
  time.month = static_cast<std::uint8_t>(date.month);
  time.day = static_cast<std::uint8_t>(date.day);
  time.hour = static_cast<std::uint8_t>(second_of_day / 3600);
  time.minute = static_cast<std::uint8_t>(second_of_day / 60 % 60);
  time.second = static_cast<std::uint8_t>(second_of_day % 60);
  time.nanosecond = static_cast<std::uint32_t>(sub_second * 1000);
  return time;
}

bool in_timestamp_range(std::int64_t micros) {
  return micros >= kMinTimestampMicros && micros <= kMaxTimestampMicros;
}

// Milliseconds are cut, not rounded.
void append_formatted_time(std::string& out, const CivilTime& time, TimeFormat format) {
  TimeText text;
  switch (format) {
    case TimeFormat::Timestamp:
      append_date(text, time);
      text.put(' ');
      append_clock(text, time);
      append_milliseconds(text, time);
      break;
    case TimeFormat::Date:
      append_date(text, time);
      break;
    case TimeFormat::Time:
      append_clock(text, time);
      break;
    case TimeFormat::DateTime:
      append_date(text, time);
      text.put('T');
      append_clock(text, time);
      append_milliseconds(text, time);
      text.put("+0000");
      break;
  }
  out.append(text.text());
}

}  // namespace

Result<CivilTime> timestamp_from_micros(std::int64_t micros) {
  if (!in_timestamp_range(micros)) {
    return fail(ErrorCode::InvalidTimestamp(out_of_range_message(micros)));
  }
  return civil_time_of(micros);
}

void append_time_value(std::string& out, std::int64_t micros, TimeFormat format) {
  if (in_timestamp_range(micros)) {
    append_formatted_time(out, civil_time_of(micros), format);
  } else {
    // The range check comes first, so the calendar arithmetic never sees extreme values such as
    // INT64_MIN.
    append_integer(out, micros);
  }
}

}  // namespace velmoran
