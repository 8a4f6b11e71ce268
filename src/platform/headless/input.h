// The keyboard, mouse and joypads of a headless run, as the input script
// (or a test) leaves them: which virtual keys (and mouse buttons, VK 0x01
// and 0x02) are down, where the pointer is, in game-image coordinates,
// and what each pad shows. No pad is present unless a test sets one.
// Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/input_devices.h"

namespace vantor::platform {

using MousePoint = PointerPoint;

class HeadlessInput final : public InputDevices {
 public:
  bool keyDown(uint16_t vk) override { return isDown(vk); }
  bool keyDown(uint16_t vk) const { return isDown(vk); }
  PointerPoint pointer() override { return mouse(); }
  bool buttonsSwapped() override { return false; }
  bool readJoypad(int pad, JoypadState& out) override {
    std::lock_guard<std::mutex> guard(mutex_);
    out = {};
    if (pad < 0 || pad > 1 || !padPresent_[static_cast<size_t>(pad)]) return false;
    out = pads_[static_cast<size_t>(pad)];
    return true;
  }
  void movePointer(PointerPoint to) override { setMouse(to.x, to.y); }
  void setCursor(CursorShape shape) override {
    std::lock_guard<std::mutex> guard(mutex_);
    cursor_ = shape;
  }

  bool isDown(uint16_t vk) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return vk < keys_.size() && keys_[vk];
  }
  MousePoint mouse() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mouse_;
  }
  bool leftButton() const { return isDown(kVkLButton); }
  bool rightButton() const { return isDown(kVkRButton); }
  CursorShape cursor() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return cursor_;
  }

  void setKey(uint16_t vk, bool down) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (vk < keys_.size()) keys_[vk] = down;
  }
  void setMouse(int x, int y) {
    std::lock_guard<std::mutex> guard(mutex_);
    mouse_ = {x, y};
  }
  // Plugs pad 0 or 1 in showing `state`; unplugs it with present false.
  void setJoypad(int pad, const JoypadState& state, bool present = true) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (pad < 0 || pad > 1) return;
    pads_[static_cast<size_t>(pad)] = state;
    padPresent_[static_cast<size_t>(pad)] = present;
  }

 private:
  mutable std::mutex mutex_;
  std::array<bool, 256> keys_{};
  MousePoint mouse_;
  std::array<JoypadState, 2> pads_{};
  std::array<bool, 2> padPresent_{};
  CursorShape cursor_ = CursorShape::Arrow;
};

}  // namespace vantor::platform
