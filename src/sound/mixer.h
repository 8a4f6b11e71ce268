// The mixer lines: line 0 main, 1 CD, 2 MIDI, 3 wave, each with a user
// level (what the volume window sets) and a fade percentage (what the
// scenario's fades drive); the mixer control receives the level scaled by
// the percentage. The three external inputs can follow the CD or the MIDI
// line. A fade runs on a thread of its own; one lock serialises every
// change of a line's volume.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/sync.h"
#include "sound/mixer_controls.h"

namespace vantor::sound {

inline constexpr int kLineCount = 4;
inline constexpr int kInputCount = 3;  // controls 4 to 6
// What an external input follows (stored as "LINE", "AUX", "MIC").
enum class Routing : uint8_t { None = 0, Cd = 1, Midi = 2 };
using RoutingValues = std::array<uint32_t, kInputCount>;

class Mixer {
 public:
  // `stopSound(line)` stops the sound of a line at the end of a fade that
  // asks for it (0: CD, MIDI and wave; 1 CD; 2 MIDI; 3 wave). It runs on
  // the engine's thread: a fade that ends by itself calls `requestStop`
  // (any thread), and the engine's thread then calls `runPendingStops`;
  // a fade that is ended (stopFade, a new fade on its line, fadeFinished
  // once it is over) performs it there and then.
  Mixer(MixerControls& controls, platform::Sync& sync, platform::Clock& clock, std::function<void(int)> stopSound,
        std::function<void()> requestStop);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Opens the controls, then reads the lines' state (levels, mutes) and
  // gives the inputs that follow a line that line's volume. A routing value
  // above 2 counts as 0. False when there is no mixer; the fades work all
  // the same.
  bool openMixer(const RoutingValues& routing);
  // Sets what is given (the level is `slider` / 256) and sends the line's
  // volume, (slider, or level × 256) × percentage / 100, to its control and
  // for lines 1 and 2 to every input that follows it. Any thread.
  void applyLine(int line, std::optional<uint16_t> slider, std::optional<uint8_t> percentage);
  // Fades line 0 to 3 to `target` % (0 to 100) over `ms`; a running fade
  // on the line is first completed as stopFade does. False for another
  // line, a target above 100, or a thread that cannot be had.
  bool startFade(int line, uint32_t ms, uint32_t target, bool stop);
  // True when no fade runs on the line; a fade that ended has by then
  // performed its stop action. False for a line outside 0 to 3.
  bool fadeFinished(int line);
  // Ends the line's fade at once: it jumps to its target and performs its
  // stop action.
  void stopFade(int line);
  uint8_t linePercentage(int line) const;
  // The stop actions of fades that ended by themselves; engine's thread.
  void runPendingStops();
  // Ends every fade, brings every line back to its level (a 0 ms fade to
  // 100 %), gives the inputs the volumes they had at start, closes the
  // controls; the routing is then what to keep. Once only; later calls
  // give the routing again.
  RoutingValues shutDownMixer();
  // A game started anew: every line's fade ended (its stop action
  // performed) and every line back at 100 %, the user levels, mutes and
  // routing kept. Engine's thread.
  void restartFades();

  // For the volume window (main thread).
  MixerControls& controls() { return controls_; }
  uint8_t userLevel(int line) const { return lines_[line].level.load(); }
  bool lineMuted(int line) const { return lines_[line].muted.load(); }
  void setLineMute(int line, bool muted);
  Routing routing(int input) const { return inputs_[input].follows; }
  // Makes input 0 to 2 follow a line (copying that line's volume to it).
  void setRouting(int input, Routing routing);

 private:
  struct Line {
    uint8_t target = 100;
    uint32_t duration = 0;
    bool stopAtEnd = false;
    std::unique_ptr<platform::Thread> thread;
    std::atomic<bool> abort{false};
    std::atomic<uint8_t> level{255};
    std::atomic<bool> muted{false};
    std::atomic<uint8_t> percentage{100};
  };
  struct Input {
    Routing follows = Routing::None;
    uint16_t startVolume = 0;
  };

  void runFade(int line);
  void endFade(int line);
  void loadMixerState();

  MixerControls& controls_;
  platform::Sync& sync_;
  platform::Clock& clock_;
  std::function<void(int)> stopSound_;
  std::function<void()> requestStop_;
  std::unique_ptr<platform::Lock> lock_;
  std::array<Line, kLineCount> lines_;
  std::array<Input, kInputCount> inputs_;
  std::array<std::atomic<bool>, kLineCount> stopPending_{};
  // The line a starting fade thread is to take; −1 once it took it.
  std::atomic<int> handedLine_{-1};
  bool open_ = false;
  bool shutDown_ = false;
};

}  // namespace vantor::sound
