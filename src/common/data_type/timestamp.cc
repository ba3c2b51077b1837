#include "common/data_type/timestamp.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

namespace velmoran {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kSecondsPerDay = 86400;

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
  const std::int64_t era = floor_div(days, 146097);
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;  // 0 is March
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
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

// At least `width` decimal digits of `value`, zero-padded: a cell full of time stamps is
// formatted without a format string per field.
void append_padded(std::string& out, unsigned value, std::size_t width) {
  char digits[16];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

void append_date(std::string& out, const CivilTime& time) {
  if (time.year < 0) {
    fmt::format_to(std::back_inserter(out), "{:04}", time.year);
  } else {
    append_padded(out, static_cast<unsigned>(time.year), 4);
  }
  out.push_back('-');
  append_padded(out, time.month, 2);
  out.push_back('-');
  append_padded(out, time.day, 2);
}

void append_clock(std::string& out, const CivilTime& time) {
  append_padded(out, time.hour, 2);
  out.push_back(':');
  append_padded(out, time.minute, 2);
  out.push_back(':');
  append_padded(out, time.second, 2);
}

void append_milliseconds(std::string& out, const CivilTime& time) {
  out.push_back('.');
  append_padded(out, time.nanosecond / 1000000, 3);
}

}  // namespace

Result<CivilTime> timestamp_from_micros(std::int64_t micros) {
  if (micros < kMinTimestampMicros || micros > kMaxTimestampMicros) {
    return fail(ErrorCode::InvalidTimestamp(out_of_range_message(micros)));
  }
  const std::int64_t seconds = floor_div(micros, kMicrosPerSecond);
  const std::int64_t sub_second = micros - seconds * kMicrosPerSecond;
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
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

void append_formatted_time(std::string& out, const CivilTime& time, TimeFormat format) {
  switch (format) {
    case TimeFormat::Timestamp:
      append_date(out, time);
      out.push_back(' ');
      append_clock(out, time);
      append_milliseconds(out, time);
      return;
    case TimeFormat::Date:
      append_date(out, time);
      return;
    case TimeFormat::Time:
      append_clock(out, time);
      return;
    case TimeFormat::DateTime:
      append_date(out, time);
      out.push_back('T');
      append_clock(out, time);
      append_milliseconds(out, time);
      out.append("+0000");
      return;
  }
}

void append_time_value(std::string& out, std::int64_t micros, TimeFormat format) {
  const auto time = timestamp_from_micros(micros);
  if (time.ok()) {
    append_formatted_time(out, *time, format);
  } else {
    fmt::format_to(std::back_inserter(out), "{}", micros);
  }
}

}  // namespace velmoran
