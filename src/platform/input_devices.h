// The keyboard, the mouse and the two joypads, read by polling. Main
// thread only, except where noted.
#pragma once

#include <cstdint>

namespace vantor::platform {

// Windows virtual-key codes of the mouse buttons; keyboard keys use their
// Windows codes too (0x0D Enter, 0x25..0x28 arrows, 'A'..'Z', ...).
inline constexpr uint16_t kVkLButton = 0x01;
inline constexpr uint16_t kVkRButton = 0x02;

// Stick positions run from 0 to 65535; exactly kStickCentre is centred.
inline constexpr uint16_t kStickCentre = 32768;

struct JoypadState {
  uint16_t x = kStickCentre;
  uint16_t y = kStickCentre;
  uint16_t z = kStickCentre;
  uint32_t buttons = 0;  // bit n - 1 for button n (1 to 32)

  bool button(int n) const { return n >= 1 && n <= 32 && (buttons >> (n - 1) & 1U) != 0; }
  void setButton(int n, bool down) {
    if (n < 1 || n > 32) return;
    const uint32_t bit = 1U << (n - 1);
    buttons = down ? buttons | bit : buttons & ~bit;
  }
};

// A point in pixels of the unscaled game image (640 × 400 by default);
// it may lie outside the image (left of it, in a letterbox border, ...).
struct PointerPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PointerPoint&) const = default;
};

// The mouse cursors the game can choose (the host window's cursor table
// maps its indices onto these).
enum class CursorShape : uint8_t {
  Arrow, Cross, IBeam, Icon, NotAllowed, SizeAll, SizeNeSw, SizeNs, SizeNwSe, SizeWe, UpArrow, Wait,
};

class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // Whether the key or mouse button is down at this moment (the system's
  // asynchronous key state).
  virtual bool keyDown(uint16_t vk) = 0;
  // Where the pointer is now.
  virtual PointerPoint pointer() = 0;
  // True when the system swaps the primary and secondary mouse buttons.
  virtual bool buttonsSwapped() = 0;
  // Pad 0 or 1. False when that pad is missing or cannot be read; `out`
  // is then centred with no buttons.
  virtual bool readJoypad(int pad, JoypadState& out) = 0;
  // Places the pointer on a point of the game image.
  virtual void movePointer(PointerPoint to) = 0;
  virtual void setCursor(CursorShape shape) = 0;
};

// No devices at all: nothing is down, no pad answers.
class NoInputDevices final : public InputDevices {
 public:
  bool keyDown(uint16_t) override { return false; }
  PointerPoint pointer() override { return {}; }
  bool buttonsSwapped() override { return false; }
  bool readJoypad(int, JoypadState& out) override {
    out = {};
    return false;
  }
  void movePointer(PointerPoint) override {}
  void setCursor(CursorShape) override {}
};

}  // namespace vantor::platform
