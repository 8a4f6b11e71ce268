// Time as the engine sees it: a 32-bit millisecond tick count that wraps.
#pragma once

#include <cstdint>

namespace vantor::platform {

// A local date and time of day as the calendar shows it.
struct LocalTime {
  int year = 2000;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 6;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; wraps at 2^32. Any thread.
  virtual uint32_t ticks() = 0;
  // Blocks the calling thread for at least `ms` milliseconds. Any thread.
  virtual void sleep(uint32_t ms) = 0;
  // True when time only moves when the engine lets it (headless runs).
  virtual bool isVirtual() const = 0;
  // The local date and time now. A virtual clock gives a fixed calendar
  // (midnight of 1 January 2000 at its start tick, moving with its ticks),
  // so that runs stay the same. Any thread.
  virtual LocalTime localTime();
};

// The date `ms` milliseconds after midnight of 1 January 2000.
LocalTime localTimeAfterMillennium(uint64_t ms);

}  // namespace vantor::platform
