/*
 * Keeps each timer as a start tick and a divisor, so elapsed time is worked out when read and
 * nothing has to run in between.
 */
#include "core/timers.h"

namespace vantor::core {

Timers::Timers(uint32_t now) : base_(now) {
  for (auto& timer : timers_) timer.start = now;
}

void Timers::setTimer(uint32_t now, uint32_t n, uint32_t divisor, uint32_t offset) {
  // The offset counts as time already passed: now 1000, offset 300 and divisor 100 read 3 at once.
  const Timer value{now - offset, divisor == 0 ? 1u : divisor};
  if (n == 0) {
    timers_.fill(value);
  } else if (n <= kCount) {
    timers_[n - 1] = value;
  }
}

uint32_t Timers::read(uint32_t now, uint32_t n) const {
  if (n == 0 || n > kCount) return 0;
  const Timer& timer = timers_[n - 1];
  return (now - timer.start) / timer.divisor;
}

}  // namespace vantor::core
