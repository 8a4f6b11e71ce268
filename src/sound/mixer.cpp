/*
 * Scales each line's user level by a fade percentage and writes the product to its mixer control.
 * Fade threads and direct changes meet in applyLine, which computes and writes under lock_. A fade
 * thread leaves its stop action in stopPending_ and calls requestStop_; the action itself runs in
 * endFade, on the thread that joins the fade. openMixer saves the inputs' own volumes before
 * routing changes them, and shutDownMixer puts them back.
 */
#include "sound/mixer.h"

#include <algorithm>

namespace vantor::sound {
namespace {

constexpr uint32_t kFadeStepMs = 10;
constexpr uint8_t kFullPercentage = 100;
// From 0xFF80 up, adding 128 before the division by 256 would give at least 256, more than a level
// can hold.
constexpr uint32_t kNoRoundingFrom = 0xFF80;

int controlOfInput(int input) { return static_cast<int>(MixerControl::LineInput) + input; }
bool isLine(int line) { return line >= 0 && line < kLineCount; }

}  // namespace

Mixer::Mixer(MixerControls& controls, platform::Sync& sync, platform::Clock& clock, std::function<void(int)> stopSound,
             std::function<void()> requestStop)
    : controls_(controls),
      sync_(sync),
      clock_(clock),
      stopSound_(std::move(stopSound)),
      requestStop_(std::move(requestStop)),
      lock_(sync.createLock()) {}

Mixer::~Mixer() {
  for (Line& line : lines_) {
    line.abort = true;
    if (line.thread) line.thread->join();
  }
}

bool Mixer::openMixer(const RoutingValues& routing) {
  for (int i = 0; i < kInputCount; ++i) {
    inputs_[i].follows = routing[i] > 2 ? Routing::None : static_cast<Routing>(routing[i]);
  }
  if (!controls_.open()) return false;
  open_ = true;
  loadMixerState();
  return true;
}

// The reverse of applyLine: a control at 12800 with 50 % gives 25600, and (25600 + 128) / 256 is
// level 100. At 0 % the control says nothing about the level, so the old one stays.
void Mixer::loadMixerState() {
  for (int line = 0; line < kLineCount; ++line) {
    Line& l = lines_[line];
    const uint32_t p = l.percentage;
    if (p != 0) {
      const uint32_t scaled = controls_.volume(line) * 100u / p;
      const uint32_t level = (scaled >= kNoRoundingFrom ? scaled : scaled + 128) / 256;
      l.level = static_cast<uint8_t>(std::min<uint32_t>(level, 255));
    }
    l.muted = controls_.mute(line);
  }
  for (int input = 0; input < kInputCount; ++input) {
    const int control = controlOfInput(input);
    inputs_[input].startVolume = controls_.volume(control);
    if (inputs_[input].follows != Routing::None) {
      controls_.setVolume(control, controls_.volume(static_cast<int>(inputs_[input].follows)));
    }
  }
}

void Mixer::applyLine(int line, std::optional<uint16_t> slider, std::optional<uint8_t> percentage) {
  if (!isLine(line)) return;
  platform::LockGuard hold(*lock_);
  Line& l = lines_[line];
  if (slider) l.level = static_cast<uint8_t>(*slider / 256);
  if (percentage) l.percentage = std::min(*percentage, kFullPercentage);
  // A slider of 40000 is stored as level 156 but sent in full: at 50 % the control gets 20000 now,
  // and 156 × 256 / 2 = 19968 when a later call has no slider.
  const uint32_t base = slider ? *slider : l.level * 256u;
  const auto value = static_cast<uint16_t>(base * l.percentage / 100u);
  controls_.setVolume(line, value);
  if (line != static_cast<int>(Routing::Cd) && line != static_cast<int>(Routing::Midi)) return;
  for (int input = 0; input < kInputCount; ++input) {
    if (static_cast<int>(inputs_[input].follows) == line) controls_.setVolume(controlOfInput(input), value);
  }
}

bool Mixer::startFade(int line, uint32_t ms, uint32_t target, bool stop) {
  if (!isLine(line) || target > kFullPercentage) return false;
  // Joins the old thread first, so the plain fields below are written while no fade reads them; it
  // also sets abort, which has to be cleared again before the new thread starts.
  stopFade(line);
  Line& l = lines_[line];
  l.target = static_cast<uint8_t>(target);
  l.duration = ms;
  l.stopAtEnd = stop;
  l.abort = false;
  handedLine_ = line;
  l.thread = sync_.startThread([this] { runFade(handedLine_.load()); });
  if (!l.thread) {
    handedLine_ = -1;
    return false;
  }
  // The thread has its start time and percentage before the command ends.
  while (handedLine_.load() != -1) clock_.sleep(1);
  return true;
}

void Mixer::runFade(int line) {
  Line& l = lines_[line];
  const int32_t from = l.percentage;
  const int32_t to = l.target;
  const uint32_t duration = l.duration;
  const uint32_t start = clock_.ticks();
  handedLine_ = -1;
  for (;;) {
    const uint32_t elapsed = clock_.ticks() - start;
    // Tested before the division below, so a fade of 0 ms goes straight to its target. The
    // unsigned difference stays right when the tick count wraps.
    if (elapsed >= duration || l.abort) break;
    // From 100 to 20 over 400 ms, at 100 ms: 100 + (−80 × 100 / 400) = 80.
    const int64_t now = from + static_cast<int64_t>(to - from) * elapsed / duration;
    applyLine(line, std::nullopt, static_cast<uint8_t>(std::clamp<int64_t>(now, 0, kFullPercentage)));
    clock_.sleep(kFadeStepMs);
  }
  applyLine(line, std::nullopt, static_cast<uint8_t>(to));
  if (l.stopAtEnd) {
    stopPending_[line] = true;
    if (requestStop_) requestStop_();
  }
}

void Mixer::endFade(int line) {
  Line& l = lines_[line];
  if (!l.thread) return;
  l.thread->join();
  l.thread.reset();
  // The exchange makes the stop action run once per fade, after the join and so once the fade has
  // applied its target.
  if (stopPending_[line].exchange(false) && stopSound_) stopSound_(line);
}

bool Mixer::fadeFinished(int line) {
  if (!isLine(line)) return false;
  Line& l = lines_[line];
  if (l.thread && !l.thread->finished()) return false;
  endFade(line);
  return true;
}

void Mixer::stopFade(int line) {
  if (!isLine(line)) return;
  lines_[line].abort = true;
  endFade(line);
}

uint8_t Mixer::linePercentage(int line) const { return isLine(line) ? lines_[line].percentage.load() : 0; }

void Mixer::runPendingStops() {
  for (int line = 0; line < kLineCount; ++line) {
    // A fade under way is passed over, since endFade would block on its join.
    if (lines_[line].thread && !lines_[line].thread->finished()) continue;
    endFade(line);
  }
}

void Mixer::setLineMute(int line, bool muted) {
  if (!isLine(line)) return;
  platform::LockGuard hold(*lock_);
  lines_[line].muted = muted;
  controls_.setMute(line, muted);
}

void Mixer::setRouting(int input, Routing routing) {
  if (input < 0 || input >= kInputCount) return;
  platform::LockGuard hold(*lock_);
  inputs_[input].follows = routing;
  if (routing != Routing::None) {
    controls_.setVolume(controlOfInput(input), controls_.volume(static_cast<int>(routing)));
  }
}

void Mixer::restartFades() {
  for (int line = 0; line < kLineCount; ++line) {
    stopFade(line);
    if (lines_[line].percentage != kFullPercentage) applyLine(line, std::nullopt, kFullPercentage);
  }
}

RoutingValues Mixer::shutDownMixer() {
  RoutingValues routing{};
  for (int i = 0; i < kInputCount; ++i) routing[i] = static_cast<uint32_t>(inputs_[i].follows);
  if (shutDown_) return routing;
  shutDown_ = true;
  // Pending stop actions run before the second pass raises the lines to 100 %. The inputs get
  // their start volumes last, as applyLine would overwrite those that follow a line.
  for (int line = 0; line < kLineCount; ++line) stopFade(line);
  // What a fade of 0 ms to 100 % does, without a thread to wait for.
  for (int line = 0; line < kLineCount; ++line) applyLine(line, std::nullopt, kFullPercentage);
  if (!open_) return routing;
  for (int input = 0; input < kInputCount; ++input) {
    controls_.setVolume(controlOfInput(input), inputs_[input].startVolume);
  }
  controls_.close();
  open_ = false;
  return routing;
}

}  // namespace vantor::sound
