// The input state of the engine: the polls of keyboard, mouse and joypad
// that fold them into the key word, the key wait with its repeat guard and
// release mask, the reading of arbitrary keys, and the idle wait of the
// end of a run. Every poll first lets the host window handle one message
// and fails once the run is ending (the player confirmed quitting, a limit
// was reached, the input script is used up). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_window.h"
#include "input/joypad_reader.h"
#include "platform/platform.h"
#include "script/player_input.h"

namespace vantor::input {

inline constexpr uint16_t kInitialReleaseMask = 0x10;
inline constexpr uint32_t kRepeatGuardMs = 600;

// Whether a device poll starts a poll of its own or continues one of
// several devices read together (a key word, a menu's pass).
enum class PollRound : uint8_t { First, Again };

class InputState final : public script::PlayerInput {
 public:
  InputState(platform::Platform& platform, host::HostWindow& host);

  // Whether `vk` is down now, the joypads answering first for the keys they
  // have when the joypad switch is on; false while the window is inactive.
  bool keyDown(uint16_t vk);

  // Each gives the key word of its device (0 while the window is inactive);
  // false when the run is ending.
  bool pollKeyboard(uint16_t& word, PollRound round = PollRound::First);
  bool pollMouse(uint16_t& word, PollRound round = PollRound::First);
  bool pollJoypad(uint16_t& word, PollRound round = PollRound::First);
  bool pollAll(uint16_t& word) override;
  // Sleeps in the window until the player acts, a thread ends, `until` or
  // the run's time limit comes; headless it does nothing.
  void rest(std::optional<uint32_t> until) override;

  // Waits until a key word is pressed and the bits of the release mask are
  // let go again; `out` gets the keys of the first press. With `guard`,
  // the keys that ended the previous wait, still held, end this one only
  // after 600 ms. With text advance on it returns at once, leaving `out`.
  // False when the run is ending.
  bool waitKey(uint16_t& out, bool guard) override;

  // out[i] = 1 when key first + i is down, else 0 (count values).
  bool readKeys(uint16_t first, uint16_t count, std::vector<uint16_t>& out);

  // Handles window messages, 1 ms apart (resting between them), until the
  // run is ending.
  void idleUntilQuit();

  // The pointer in screen-image coordinates, when the window is active
  // and the pointer is inside the client area.
  bool pointerOnScreen(platform::PointerPoint& at) const;

  // For a new game: the release mask as it starts, no key of an earlier wait.
  void reset() {
    releaseMask_ = kInitialReleaseMask;
    lastKey_ = 0;
    repeatAccepted_ = false;
  }
  uint16_t releaseMask() const { return releaseMask_; }
  // Sets (or clears) bit n mod 32 of the release mask; bits 16 and up do
  // not exist in it.
  void setReleaseBit(uint32_t n, bool on);
  uint16_t lastKey() const { return lastKey_; }
  bool repeatAccepted() const { return repeatAccepted_; }
  const JoypadReader& joypad() const { return joypad_; }

 private:
  bool prologue(PollRound round);
  bool stopping();
  bool readPad(platform::JoypadState& state);

  platform::Platform& platform_;
  host::HostWindow& host_;
  uint16_t releaseMask_ = kInitialReleaseMask;
  JoypadReader joypad_;
  // Shared by every key wait of the run.
  uint16_t lastKey_ = 0;
  bool repeatAccepted_ = false;
};

}  // namespace vantor::input
