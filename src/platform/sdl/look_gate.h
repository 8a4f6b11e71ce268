// How often the pump looks at the system's queue: at most once per
// millisecond tick. Between two looks a poll costs one clock read and one
// compare, so the engine can pump between every two commands.
#pragma once

#include <cstdint>

namespace vantor::platform {

class LookGate {
 public:
  // True when `nowTicks` is a later millisecond than the last look (the
  // look is then counted as done). Ticks wrap at 2^32.
  bool due(uint32_t nowTicks) {
    if (looked_ && nowTicks == lastLook_) return false;
    looked_ = true;
    lastLook_ = nowTicks;
    return true;
  }
  // Counts a look made outside `due` (a wait on the queue).
  void lookedAt(uint32_t nowTicks) {
    looked_ = true;
    lastLook_ = nowTicks;
  }

 private:
  uint32_t lastLook_ = 0;
  bool looked_ = false;
};

}  // namespace vantor::platform
