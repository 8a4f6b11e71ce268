// The keyboard, mouse and joypads on SDL: the keyboard state by Windows
// virtual-key codes (each code stands for the scancodes whose key, in the
// current layout, has that code), the pointer mapped through the window's
// scale and letterbox, SDL game controllers as pads 1 and 2, the system
// cursors, and the pointer placed by warping. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/input_devices.h"
#include "platform/sdl/key_latch.h"
#include "platform/sdl/window.h"

struct _SDL_GameController;
struct SDL_Cursor;

namespace vantor::platform {

class SdlInput final : public InputDevices {
 public:
  SdlInput(SdlWindow& window, KeyLatch& latch);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool keyDown(uint16_t vk) override;
  PointerPoint pointer() override;
  bool buttonsSwapped() override { return false; }
  bool readJoypad(int pad, JoypadState& out) override;
  void movePointer(PointerPoint to) override;
  void setCursor(CursorShape shape) override;

 private:
  void buildKeyTable();
  _SDL_GameController* controller(int pad);
  void rescanControllers();

  static constexpr uint32_t kRescanIntervalMs = 1000;

  SdlWindow& window_;
  KeyLatch& latch_;
  bool controllersStarted_ = false;
  bool keyTableBuilt_ = false;
  std::array<std::vector<uint16_t>, 256> scancodes_;  // by virtual-key code
  std::array<_SDL_GameController*, 2> pads_{};
  uint32_t lastRescan_ = 0;
  bool rescanned_ = false;
  std::array<SDL_Cursor*, 12> cursors_{};
};

}  // namespace vantor::platform
