// What the event queue saw of the keys and buttons between two reads of
// their state. A press and its release that both arrive before the next
// poll (a click of zero length, a very short tap) still reads as down once;
// a key taken by the accelerator (Enter of Alt+Enter) reads as up until it
// is let go. Main thread only.
#pragma once

#include <bitset>
#include <cstdint>

namespace vantor::platform {

class KeyLatch {
 public:
  // A press of virtual key `vk` was taken from the queue.
  void pressed(uint32_t vk) {
    if (vk < kKeys) pressed_.set(vk);
  }
  // The key belongs to a command until its release.
  void swallow(uint32_t vk) {
    if (vk < kKeys) swallowed_.set(vk);
  }
  void released(uint32_t vk) {
    if (vk < kKeys) swallowed_.reset(vk);
  }
  // The key as a poll reads it, given whether it is down now; a latched
  // press is read once.
  bool read(uint32_t vk, bool downNow) {
    if (vk >= kKeys) return downNow;
    const bool latched = pressed_.test(vk);
    pressed_.reset(vk);
    if (swallowed_.test(vk)) return false;
    if (latched && !downNow) stale_ = true;
    return downNow || latched;
  }
  // True (once) when a read gave a latched press of a key already let go:
  // the next poll reads it up without any new event, so a wait must poll
  // again rather than sleep.
  bool takeStale() {
    const bool stale = stale_;
    stale_ = false;
    return stale;
  }

 private:
  static constexpr uint32_t kKeys = 256;
  std::bitset<kKeys> pressed_;
  std::bitset<kKeys> swallowed_;
  bool stale_ = false;
};

}  // namespace vantor::platform
