/*
 * Gives calendar dates from two sources: the system's local time, and a millisecond count turned
 * into a date by arithmetic alone, so equal counts give equal dates.
 */
#include "platform/clock.h"

#include <ctime>

namespace vantor::platform {

LocalTime Clock::localTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // A failed conversion gives LocalTime's defaults, midnight of 1 January 2000.
  if (local == nullptr) return {};
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
          local->tm_min,         local->tm_sec,     local->tm_wday};
}

LocalTime localTimeAfterMillennium(uint64_t ms) {
  uint64_t seconds = ms / 1000;
  LocalTime t;
  t.second = static_cast<int>(seconds % 60);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.hour = static_cast<int>(seconds / 3600 % 24);
  uint64_t days = seconds / 86400;
  t.weekday = static_cast<int>((6 + days) % 7);  // 1 January 2000 was a Saturday
  auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
  int year = 2000;
  while (days >= static_cast<uint64_t>(leap(year) ? 366 : 365)) days -= leap(year++) ? 366 : 365;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  // Here days counts from 0 within the year, so the loop ends by December. Day 59 of 2000: January
  // takes 31, the 28 left are fewer than February's 29, and the date is 29 February.
  for (;; ++month) {
    const int length = kMonthDays[month] + (month == 1 && leap(year) ? 1 : 0);
    if (days < static_cast<uint64_t>(length)) break;
    days -= static_cast<uint64_t>(length);
  }
  t.year = year;
  t.month = month + 1;
  t.day = static_cast<int>(days) + 1;
  return t;
}

}  // namespace vantor::platform
