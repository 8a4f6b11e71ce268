// Screen fades to and from black or white, run in a thread of their own
// while the interpreter polls input. On an 8-bit screen a fade animates the
// palette; on 16- and 24-bit screens it presents the unchanged pixels
// through the dither patterns. Fades out leave the screen not `shown`
// (and an 8-bit palette in back mode) until the next fade in.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/fade_patterns.h"
#include "graphics/screen_surface.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::host {
class WindowHandle;
}

namespace vantor::graphics {

enum class FadeStart : uint8_t {
  Refused = 0,     // a fade still runs, or the thread could not be had
  Started = 5,     // running (or nothing to fade at this depth)
  WrongState = 6,  // out while faded out, or in while shown
};

class ScreenFader {
 public:
  explicit ScreenFader(ScreenSurface& screen) : screen_(screen) {}
  ~ScreenFader() { stopFade(); }
  ScreenFader(const ScreenFader&) = delete;
  ScreenFader& operator=(const ScreenFader&) = delete;

  // Starts a fade of `durationMs` milliseconds; returns once the thread has
  // taken its parameters. The thread sleeps and waits only through `clock`
  // and `sync`. Main thread.
  FadeStart startFade(platform::Sync& sync, platform::Clock& clock, host::WindowHandle* window, FadeKind kind,
                      uint32_t durationMs);
  // True when no fade runs (a finished thread is joined and dropped). Never waits.
  bool fadeFinished();
  // Asks the running fade to end, waits for it; its final step still runs.
  void stopFade();

 private:
  struct Run {
    platform::Clock* clock = nullptr;
    host::WindowHandle* window = nullptr;
    FadeKind kind = FadeKind::OutToBlack;
    uint32_t duration = 0;
  };

  void paletteFade(const Run& run);
  void paletteFadeOut(const Run& run);
  void paletteFadeIn(const Run& run);
  void stepPalette(const Run& run, const std::array<uint32_t, PaletteState::kEntries>& colours, bool white,
                   bool out);
  void patternFade(const Run& run);
  // What the fade's last presentation showed of an 8-bit screen: the
  // visible pixels and the colours of the entries they use.
  struct ShownImage {
    bool valid = false;
    uint64_t presentCount = 0;  // the screen's count just after it
    std::vector<uint8_t> pixels;
    std::array<bool, PaletteState::kEntries> used{};
    PaletteState::Table colours{};
  };
  // Presents unless the window already shows what a presentation would:
  // nothing else presented since `shown`, the same visible pixels, and the
  // entries they use with the same colours.
  void presentChangedColours(const Run& run, ShownImage& shown);
  Rect visiblePart() const;
  void visiblePixels(std::vector<uint8_t>& out) const;
  // The visible pixels are `pixels`, row after row.
  bool visiblePixelsAre(const std::vector<uint8_t>& pixels) const;
  // Idles between two passes of a palette fade; only the clock moves time.
  static void pass(const Run& run) { run.clock->sleep(1); }

  ScreenSurface& screen_;
  std::unique_ptr<platform::Thread> fadeThread_;
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> starting_{false};
};

}  // namespace vantor::graphics
