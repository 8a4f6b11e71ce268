#include "graphics/screen_fader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vantor::graphics {
namespace {

// Tick a is before tick b on the wrapping 32-bit clock.
bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

struct Channels {
  uint32_t red;
  uint32_t green;
  uint32_t blue;
};

// A live-table value (0x00RRGGBB) as its three channels.
Channels channelsOf(uint32_t table) { return {table >> 16 & 0xFF, table >> 8 & 0xFF, table & 0xFF}; }

}  // namespace

FadeStart ScreenFader::startFade(platform::Sync& sync, platform::Clock& clock, host::WindowHandle* window,
                                 FadeKind kind, uint32_t durationMs) {
  if (fadeThread_) {
    if (!fadeThread_->finished()) return FadeStart::Refused;
    fadeThread_->join();
    fadeThread_.reset();
  }
  const int depth = screen_.depth();
  if (depth != 8 && depth != 16 && depth != 24) return FadeStart::Started;
  const bool out = kind == FadeKind::OutToBlack || kind == FadeKind::OutToWhite;
  if (screen_.shown() != out) return FadeStart::WrongState;

  Run run{&clock, window, kind, durationMs};
  starting_ = true;
  fadeThread_ = sync.startThread([this, run] {
    if (screen_.depth() == 8) paletteFade(run);
    else patternFade(run);
    starting_ = false;
  });
  if (!fadeThread_) {
    starting_ = false;
    return FadeStart::Refused;
  }
  while (starting_) clock.sleep(1);
  return FadeStart::Started;
}

bool ScreenFader::fadeFinished() {
  if (!fadeThread_) return true;
  if (!fadeThread_->finished()) return false;
  fadeThread_->join();
  fadeThread_.reset();
  return true;
}

void ScreenFader::stopFade() {
  if (!fadeThread_) return;
  stopRequest_ = true;
  fadeThread_->join();
  fadeThread_.reset();
  stopRequest_ = false;
}

void ScreenFader::paletteFade(const Run& run) {
  if (run.kind == FadeKind::OutToBlack || run.kind == FadeKind::OutToWhite) paletteFadeOut(run);
  else paletteFadeIn(run);
}

// Until the fade's time is up (or it is stopped), sets every live entry
// between its colour in `colours` and white or black and presents: fading
// out moves away from `colours` as time passes, fading in moves towards it.
// A pass whose tick has not moved, or whose levels come out as the last
// ones did, changes nothing the player sees: it neither sets nor presents.
// A pass that changes only entries no visible pixel uses sets them but
// presents nothing (see presentChangedColours).
//
// Each channel's level is its value plus (towards white) or just (towards
// black) coefficient × x / total, the coefficient being 255 − value or the
// value; the levels change exactly when one of those quotients does, so a
// pass works out only the quotients of the coefficients the colours use.
void ScreenFader::stepPalette(const Run& run, const std::array<uint32_t, PaletteState::kEntries>& colours,
                              bool white, bool out) {
  PaletteState& palette = screen_.palette();
  const uint32_t total = run.duration;
  const uint32_t start = run.clock->ticks();
  const uint32_t end = start + total;
  std::array<bool, 256> used{};
  for (const uint32_t colour : colours) {
    const Channels c = channelsOf(colour);
    for (const uint32_t v : {c.red, c.green, c.blue}) used[white ? 255 - v : v] = true;
  }
  std::vector<uint8_t> coefficients;
  for (size_t c = 0; c < used.size(); ++c) {
    if (used[c]) coefficients.push_back(static_cast<uint8_t>(c));
  }
  std::array<uint32_t, 256> scaled{};
  ShownImage shown;
  bool shownAny = false;
  uint32_t shownTick = 0;
  for (uint32_t now = start; before(now, end) && !stopRequest_; now = run.clock->ticks()) {
    if (shownAny && now == shownTick) {
      pass(run);
      continue;
    }
    const uint64_t remaining = end - now;
    const uint64_t elapsed = now - start;
    // How far the entries stand from their own colour, out of `total`.
    const uint64_t x = white ? (out ? elapsed : remaining) : (out ? remaining : elapsed);
    bool changed = !shownAny;
    for (const uint8_t c : coefficients) {
      const auto quotient = static_cast<uint32_t>(c * x / total);
      if (quotient != scaled[c]) changed = true;
      scaled[c] = quotient;
    }
    if (changed) {
      auto level = [&](uint32_t v) { return static_cast<uint8_t>(white ? v + scaled[255 - v] : scaled[v]); };
      for (int i = 0; i < PaletteState::kEntries; ++i) {
        const Channels c = channelsOf(colours[static_cast<size_t>(i)]);
        palette.setRGB(i, level(c.red), level(c.green), level(c.blue));
      }
      presentChangedColours(run, shown);
      shownAny = true;
    }
    shownTick = now;
    pass(run);
  }
}

// The visible part of the screen, clipped to its pixels.
Rect ScreenFader::visiblePart() const {
  const Rect& visible = screen_.visibleRect();
  return {std::max(visible.left, 0), std::max(visible.top, 0), std::min(visible.right, screen_.width()),
          std::min(visible.bottom, screen_.height())};
}

void ScreenFader::visiblePixels(std::vector<uint8_t>& out) const {
  const Rect part = visiblePart();
  out.clear();
  if (part.right <= part.left) return;
  for (int y = part.top; y < part.bottom; ++y) {
    const uint8_t* row = screen_.pixelAddress(part.left, y);
    out.insert(out.end(), row, row + (part.right - part.left));
  }
}

bool ScreenFader::visiblePixelsAre(const std::vector<uint8_t>& pixels) const {
  const Rect part = visiblePart();
  const size_t width = part.right > part.left ? static_cast<size_t>(part.right - part.left) : 0;
  const size_t rows = width != 0 && part.bottom > part.top ? static_cast<size_t>(part.bottom - part.top) : 0;
  if (pixels.size() != width * rows) return false;
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* row = screen_.pixelAddress(part.left, part.top + static_cast<int>(y));
    if (std::memcmp(row, pixels.data() + y * width, width) != 0) return false;
  }
  return true;
}

// The pixels are compared where they lie; they are copied, and the entries
// they use worked out again, only when they differ from the last shown ones
// (during a fade they seldom do).
void ScreenFader::presentChangedColours(const Run& run, ShownImage& shown) {
  // Drawing threads change the pixels under this lock.
  platform::LockGuard hold(screen_.drawingLock());
  const PaletteState::Table colours = screen_.palette().liveColours();
  const bool samePixels = shown.valid && shown.presentCount == screen_.presentCount() && visiblePixelsAre(shown.pixels);
  bool same = samePixels;
  for (int i = 0; same && i < PaletteState::kEntries; ++i) {
    const auto at = static_cast<size_t>(i);
    same = !shown.used[at] || colours[at] == shown.colours[at];
  }
  if (same) return;
  const uint64_t before = screen_.presentCount();
  screen_.present(run.window);
  shown.presentCount = screen_.presentCount();
  // Nothing reached the window (updates off, or the screen not shown).
  shown.valid = shown.presentCount != before;
  if (!shown.valid) return;
  if (!samePixels) {
    visiblePixels(shown.pixels);
    shown.used.fill(false);
    for (const uint8_t p : shown.pixels) shown.used[p] = true;
  }
  shown.colours = colours;
}

void ScreenFader::paletteFadeOut(const Run& run) {
  PaletteState& palette = screen_.palette();
  const bool white = run.kind == FadeKind::OutToWhite;
  palette.saveToBack();
  starting_ = false;
  std::array<uint32_t, PaletteState::kEntries> saved{};
  palette.copyLiveTable(saved.data());
  stepPalette(run, saved, white, true);
  const uint8_t endLevel = white ? 255 : 0;
  for (int i = 0; i < PaletteState::kEntries; ++i) palette.setRGB(i, endLevel, endLevel, endLevel);
  screen_.present(run.window);
  screen_.setShown(false);
  palette.setBackMode(true);
}

void ScreenFader::paletteFadeIn(const Run& run) {
  PaletteState& palette = screen_.palette();
  const bool white = run.kind == FadeKind::InFromWhite;
  screen_.setShown(true);
  starting_ = false;
  palette.setBackMode(false);
  std::array<uint32_t, PaletteState::kEntries> back{};
  palette.copyBackTable(back.data());
  stepPalette(run, back, white, false);
  palette.restoreFromBack();
  screen_.present(run.window);
}

void ScreenFader::patternFade(const Run& run) {
  const bool in = run.kind == FadeKind::InFromBlack || run.kind == FadeKind::InFromWhite;
  if (in) screen_.setShown(true);
  starting_ = false;
  const uint32_t stepTime = fadeStepTime(run.duration);
  uint32_t next = run.clock->ticks() + stepTime;
  for (const FadeStep& step : fadeIntermediateSteps(run.kind, run.duration)) {
    if (stopRequest_) break;
    screen_.presentWithBrush(run.window, fadeBrush(step.pattern), step.op);
    const uint32_t now = run.clock->ticks();
    if (before(now, next)) run.clock->sleep(next - now);
    next += stepTime;
  }
  const FadeStep last = fadeFinalStep(run.kind);
  if (last.pattern < 0) screen_.present(run.window);
  else screen_.presentWithBrush(run.window, fadeBrush(last.pattern), last.op);
  if (!in) screen_.setShown(false);
}

}  // namespace vantor::graphics
