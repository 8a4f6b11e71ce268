// The clock base and the 256 timers of 'ZT'. Ticks are the platform's
// 32-bit millisecond count; every difference wraps as the count does.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::core {

class Timers {
 public:
  static constexpr int kCount = 256;

  // Base and every timer start at `now`; every divisor is 1.
  explicit Timers(uint32_t now);

  // 'ZT' 1: the base becomes now - n.
  void setBase(uint32_t now, uint32_t n) { base_ = now - n; }
  // Milliseconds since the base.
  uint32_t sinceBase(uint32_t now) const { return now - base_; }

  // 'ZT' 10: n >= 1 sets timer n - 1, n = 0 every timer; above 256 nothing.
  // A divisor of 0 counts as 1.
  void setTimer(uint32_t now, uint32_t n, uint32_t divisor, uint32_t offset);
  // 'ZT' 11: (now - start) / divisor of timer n - 1; 0 for n = 0 or above 256.
  uint32_t read(uint32_t now, uint32_t n) const;

 private:
  struct Timer {
    uint32_t start = 0;
    uint32_t divisor = 1;
  };
  uint32_t base_;
  std::array<Timer, kCount> timers_{};
};

}  // namespace vantor::core
