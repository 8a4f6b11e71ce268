// What a command family waits with: the player's input as the input
// subsystem provides it (input::InputState implements it), and the one
// loop that polls until something is done.
#pragma once

#include <cstdint>
#include <optional>

namespace vantor::script {

class PlayerInput {
 public:
  virtual ~PlayerInput() = default;
  // The key word of keyboard, mouse and joypads together; false when the
  // run is ending (the player confirmed quitting, a limit, the script).
  virtual bool pollAll(uint16_t& keys) = 0;
  // Waits for a key (with the 600 ms repeat guard when asked); false when
  // the run is ending.
  virtual bool waitKey(uint16_t& keys, bool repeatGuard) = 0;
  // Between two polls of a wait: nothing is to be done until the player
  // acts, an engine thread ends or the clock reaches `until` (ticks; none
  // when empty). A window sleeps until then; a headless run polls on as
  // before, so what the game sees is the same.
  virtual void rest(std::optional<uint32_t> until) { (void)until; }
};

// How a poll loop ended.
enum class PollEnd : uint8_t {
  Done,  // `done()` became true
  Key,   // a key ended the wait early (only when asked)
  Quit,  // a poll failed: the run is ending; the command fails
};

struct PollResult {
  PollEnd end = PollEnd::Done;
  uint16_t lastKeys = 0;  // the key word of the last poll (0 without a poll)
  uint16_t allKeys = 0;   // every key word polled, ORed
};

// Polls input until `done()`; with `keyEnds`, a non-zero key word ends the
// wait early. `done()` becomes true when an engine thread ends or, given
// `until`, when the clock reaches it; the input rests between polls. What
// the caller does on Quit (stop a fade, leave an effect thread to finish)
// is the caller's own rule.
template <typename Done>
PollResult pollUntil(PlayerInput& input, Done&& done, bool keyEnds, std::optional<uint32_t> until = std::nullopt) {
  PollResult result;
  bool polled = false;
  while (!done()) {
    if (polled) input.rest(until);
    polled = true;
    uint16_t keys = 0;
    if (!input.pollAll(keys)) {
      result.end = PollEnd::Quit;
      return result;
    }
    result.lastKeys = keys;
    result.allKeys = static_cast<uint16_t>(result.allKeys | keys);
    if (keyEnds && keys != 0) {
      result.end = PollEnd::Key;
      return result;
    }
  }
  return result;
}

}  // namespace vantor::script
