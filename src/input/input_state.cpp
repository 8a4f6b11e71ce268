/*
 * Turns keyboard, mouse and joypad readings into key words and builds the blocking waits on top of
 * them. Each device poll passes through `prologue`, which handles one window message and reports
 * whether the run is ending, so a false result has to travel up through every caller. `pollAll`
 * joins the three polls, and `waitKey` repeats it, sleeping in `rest` between passes. The last
 * accepted key word and the repeat flag outlive a single wait, which lets one wait recognise keys
 * still held from the one before.
 */
#include "input/input_state.h"

#include "input/key_word.h"
#include "input/player_wait.h"

namespace vantor::input {
namespace {

// Keep this list equal to the cases of `joypadShowsKey`: a key missing here is looked up on the
// keyboard without asking the pads.
bool isPadKey(uint16_t vk) {
  switch (vk) {
    case kVkTab: case kVkReturn: case kVkSpace: case kVkEscape:
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown:
    case kVkNumpad2: case kVkNumpad4: case kVkNumpad6: case kVkNumpad8:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputState::InputState(platform::Platform& platform, host::HostWindow& host)
    : platform_(platform), host_(host), joypad_(platform.input) {}

bool InputState::stopping() {
  return host_.quitRequested() || host_.run().checkLimits(platform_.clock.ticks());
}

// The start of every poll: give up the time slice, handle one message.
bool InputState::prologue(PollRound round) {
  if (round == PollRound::First) {
    platform_.events.idlePoll();
  } else {
    platform_.events.idlePollAgain();
  }
  // A failed pump ends the run as a quit before any device is read.
  if (!host_.pumpOneMessage()) {
    host_.run().end(host::EndReason::Quit);
    return false;
  }
  return !stopping();
}

// The joypad switch is copied into the reader on each call, so a change takes effect at the next
// key. Both pads are asked and the keyboard comes last; a key counts as down if any of them shows
// it.
bool InputState::keyDown(uint16_t vk) {
  if (!host_.active()) return false;
  if (!host_.joypadEnabled()) {
    joypad_.setEnabled(false);
    return platform_.input.keyDown(vk);
  }
  joypad_.setEnabled(true);
  if (isPadKey(vk)) {
    for (int pad = 1; pad <= 2; ++pad) {
      platform::JoypadState state;
      if (joypad_.readJoypad(pad, state) && joypadShowsKey(state, vk)) return true;
    }
  }
  return platform_.input.keyDown(vk);
}

bool InputState::pollKeyboard(uint16_t& word, PollRound round) {
  if (!prologue(round)) return false;
  word = 0;
  for (const KeyBit& key : kKeyboardBits) {
    if (keyDown(key.vk)) word |= key.bit;
  }
  if (!host_.active()) word = 0;
  return true;
}

// `at` is written only on success. With a display origin of 20, client x 100 becomes 80; a client
// width of 640 accepts 0 to 639.
bool InputState::pointerOnScreen(platform::PointerPoint& at) const {
  if (!host_.active()) return false;
  int originX = 0;
  int originY = 0;
  host_.displayOrigin(originX, originY);
  const platform::PointerPoint client = host_.pointerInClient();
  const platform::PointerPoint point{client.x - originX, client.y - originY};
  if (point.x < 0 || point.x >= host_.clientWidth() || point.y < 0 || point.y >= host_.clientHeight()) return false;
  at = point;
  return true;
}

bool InputState::pollMouse(uint16_t& word, PollRound round) {
  if (!prologue(round)) return false;
  word = 0;
  // With swapped buttons the left one gives cancel and the right one confirm.
  const bool swapped = platform_.input.buttonsSwapped();
  if (keyDown(platform::kVkLButton)) word |= swapped ? kKeyCancel : kKeyConfirm;
  if (keyDown(platform::kVkRButton)) word |= swapped ? kKeyConfirm : kKeyCancel;
  platform::PointerPoint at;
  if (!pointerOnScreen(at)) word = 0;
  return true;
}

// Pad 2 is read only if pad 1 cannot be; an idle pad 1 that reads well is the answer.
bool InputState::readPad(platform::JoypadState& state) {
  return joypad_.readJoypad(1, state) || joypad_.readJoypad(2, state);
}

// A disabled or unreadable pad is no failure: the word is 0 and the result true.
bool InputState::pollJoypad(uint16_t& word, PollRound round) {
  if (!prologue(round)) return false;
  word = 0;
  if (!host_.joypadEnabled()) {
    joypad_.setEnabled(false);
    return true;
  }
  joypad_.setEnabled(true);
  platform::JoypadState state;
  if (!readPad(state)) return true;
  word = keyWordOfJoypad(state);
  if (!host_.active()) word = 0;
  return true;
}

// Only the keyboard poll opens a new round; the other two continue it. `word` is left untouched
// when a poll fails.
bool InputState::pollAll(uint16_t& word) {
  uint16_t keyboard = 0;
  uint16_t mouse = 0;
  uint16_t pad = 0;
  if (!pollKeyboard(keyboard) || !pollMouse(mouse, PollRound::Again) || !pollJoypad(pad, PollRound::Again)) {
    return false;
  }
  word = keyboard | mouse | pad;
  return true;
}

bool InputState::waitKey(uint16_t& out, bool guard) {
  if (host_.textAdvance()) {
    platform_.events.idlePoll();
    if (!host_.pumpOneMessage()) {
      host_.run().end(host::EndReason::Quit);
      return false;
    }
    return !stopping();
  }
  PlayerWait wait(platform_.events);
  if (guard) {
    const uint32_t start = platform_.clock.ticks();
    for (;;) {
      if (!pollAll(out)) return false;
      if (host_.textAdvance()) return true;
      // The guard ends early when the keys differ from those of the last wait, or when a repeat
      // was already accepted, so a key held on passes through later waits without another 600 ms.
      if (platform_.clock.ticks() - start >= kRepeatGuardMs || out != lastKey_ || repeatAccepted_) break;
      rest(start + kRepeatGuardMs);
    }
    // A repeat is keys held through the guard; no keys at all is none (a
    // player who waits 600 ms before the first press would otherwise have
    // that press end every following wait while it is held).
    repeatAccepted_ = out == lastKey_ && out != 0;
  }
  for (;;) {
    if (!pollAll(out)) return false;
    if (host_.textAdvance()) return true;
    if (out != 0) break;
    rest(std::nullopt);
  }
  uint16_t latest = out;
  // `out` keeps the first press while `latest` follows the keys. With the initial mask 0x10,
  // confirm must be let go before the wait ends, whereas cancel (0x20) ends it at once.
  while ((latest & releaseMask_) != 0) {
    rest(std::nullopt);
    if (!pollAll(latest)) return false;
    if (host_.textAdvance()) return true;
  }
  lastKey_ = out;
  return true;
}

void InputState::rest(std::optional<uint32_t> until) {
  if (const std::optional<uint32_t> limit = host_.run().timeLimitTick()) {
    const uint32_t now = platform_.clock.ticks();
    // Compares the time left, not the ticks, so a wrapping counter does no harm: at now =
    // 0xFFFFFFF0, a limit of 0xFFFFFFF8 is 8 away and wins over an `until` of 0x10, which is 32
    // away.
    if (!until || *limit - now < *until - now) until = limit;
  }
  platform_.events.rest(until);
}

bool InputState::readKeys(uint16_t first, uint16_t count, std::vector<uint16_t>& out) {
  out.assign(count, 0);
  if (!prologue(PollRound::First)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Added in 32 bits: first = 0xFFFF with count = 2 reaches 0x10000, which is stored as 0
    // instead of wrapping to key 0.
    const uint32_t vk = first + i;
    out[i] = vk <= 0xFFFF && keyDown(static_cast<uint16_t>(vk)) ? 1 : 0;
  }
  return true;
}

void InputState::idleUntilQuit() {
  for (;;) {
    platform_.clock.sleep(1);
    if (!host_.pumpOneMessage()) {
      host_.run().end(host::EndReason::Quit);
      return;
    }
    if (stopping()) return;
    rest(std::nullopt);
  }
}

// n = 36 selects bit 4, the confirm key; n = 20 changes nothing.
void InputState::setReleaseBit(uint32_t n, bool on) {
  const uint32_t bit = n % 32;
  if (bit >= 16) return;
  const auto mask = static_cast<uint16_t>(1U << bit);
  releaseMask_ = on ? static_cast<uint16_t>(releaseMask_ | mask) : static_cast<uint16_t>(releaseMask_ & ~mask);
}

}  // namespace vantor::input
