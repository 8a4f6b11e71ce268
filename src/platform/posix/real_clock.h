// Wall time: the steady clock in milliseconds, wrapping at 2^32.
#pragma once

#include "platform/clock.h"

namespace vantor::platform {

class RealClock final : public Clock {
 public:
  uint32_t ticks() override;
  void sleep(uint32_t ms) override;
  bool isVirtual() const override { return false; }
};

}  // namespace vantor::platform
