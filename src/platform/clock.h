// Time as the engine sees it: a 32-bit millisecond tick count that wraps.
#pragma once

#include <cstdint>

namespace vantor::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; wraps at 2^32. Any thread.
  virtual uint32_t ticks() = 0;
  // Blocks the calling thread for at least `ms` milliseconds. Any thread.
  virtual void sleep(uint32_t ms) = 0;
  // True when time only moves when the engine lets it (headless runs).
  virtual bool isVirtual() const = 0;
};

}  // namespace vantor::platform
