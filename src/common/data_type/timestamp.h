// Time values: signed microseconds since 1970-01-01 00:00:00 UTC, converted to the proleptic
// Gregorian calendar for display.
#pragma once

#include <cstdint>
#include <string>

#include "common/error/error_code.h"

namespace velmoran {

inline constexpr std::int64_t kMinTimestampMicros = -62167219200000000;  // 0000-01-01
inline constexpr std::int64_t kMaxTimestampMicros = 253402300799999999;  // 9999-12-31 ...999999

struct CivilTime {
  std::int32_t year = 1970;  // 0 to 9999
  std::uint8_t month = 1;    // 1 to 12
  std::uint8_t day = 1;      // 1 to 31
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The date and time in UTC, or `InvalidTimestamp` outside kMinTimestampMicros to
// kMaxTimestampMicros (both valid).
Result<CivilTime> timestamp_from_micros(std::int64_t micros);

enum class TimeFormat {
  Timestamp,  // "%Y-%m-%d %H:%M:%S%.3f"
  Date,       // "%Y-%m-%d"
  Time,       // "%H:%M:%S"
  DateTime,   // "%Y-%m-%dT%H:%M:%S%.3f%z", the zone always "+0000"
};

// The display of a time value: the formatted time (milliseconds cut, not rounded), or the
// number itself when it is outside the range of dates.
void append_time_value(std::string& out, std::int64_t micros, TimeFormat format);

}  // namespace velmoran
