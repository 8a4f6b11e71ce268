/*
 * Supplies real time from the steady clock, and waits by blocking or yielding the calling thread.
 */
#include "platform/posix/real_clock.h"

#include <chrono>
#include <thread>

namespace vantor::platform {

uint32_t RealClock::ticks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits: 2^32 + 5 ms reads as 5.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void RealClock::sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vantor::platform
