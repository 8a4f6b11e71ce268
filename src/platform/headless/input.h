// The keyboard and mouse of a headless run, as the input script leaves
// them: which virtual keys (and mouse buttons, VK 0x01 and 0x02) are down,
// and where the pointer is, in game-image coordinates. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace vantor::platform {

inline constexpr uint16_t kVkLButton = 0x01;
inline constexpr uint16_t kVkRButton = 0x02;

struct MousePoint {
  int x = 0;
  int y = 0;
};

class HeadlessInput {
 public:
  bool keyDown(uint16_t vk) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return vk < keys_.size() && keys_[vk];
  }
  MousePoint mouse() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mouse_;
  }
  bool leftButton() const { return keyDown(kVkLButton); }
  bool rightButton() const { return keyDown(kVkRButton); }

  void setKey(uint16_t vk, bool down) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (vk < keys_.size()) keys_[vk] = down;
  }
  void setMouse(int x, int y) {
    std::lock_guard<std::mutex> guard(mutex_);
    mouse_ = {x, y};
  }

 private:
  mutable std::mutex mutex_;
  std::array<bool, 256> keys_{};
  MousePoint mouse_;
};

}  // namespace vantor::platform
