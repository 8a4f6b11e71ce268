// The one audio output: a device that mixes the CD, MIDI and wave lines
// under the main line. Each line has at most one source; the output pulls
// samples from the sources on its own thread.
#pragma once

#include <cstdint>

namespace vantor::platform {

enum class AudioLine : uint8_t { Cd = 0, Midi = 1, Wave = 2 };
constexpr int kAudioLineCount = 3;

// A producer of samples for one line. `render` runs on the audio thread:
// it must not block, allocate or take a lock that the main thread holds
// for long.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` interleaved stereo frames (left, right) at `rate` Hz
  // into `out` (a buffer of the line's own, zeroed before the call);
  // samples are in -1 … 1. The line's gain is applied by the output
  // afterwards. `frames` is at most 1024.
  virtual void render(float* out, int frames, int rate) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False when no device is open. The engine then runs silent, and the
  // sources are still pulled, at the pace of the engine's clock (virtual
  // time headless, wall time otherwise), so their positions move on.
  virtual bool available() const = 0;
  // Frames per second of the device (44 100 when none is open).
  virtual int sampleRate() const = 0;
  // Sets or clears (null) the source of a line. When this returns, the
  // audio thread no longer uses the previous source.
  virtual void attach(AudioLine line, AudioSource* source) = 0;
  // Linear gains 0 … 1 applied to a line and to the whole mix; `muted`
  // silences without changing the gain.
  virtual void setLineGain(AudioLine line, float gain, bool muted) = 0;
  virtual void setMainGain(float gain, bool muted) = 0;
};

}  // namespace vantor::platform
