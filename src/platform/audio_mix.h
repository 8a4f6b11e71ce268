// The mix every audio output makes: each line's source rendered on its
// own, scaled by the line's gain, summed, scaled by the main gain and
// clipped to -1 … 1. Shared by the device callback and the clocked null
// output, so that both hear (and advance) the sources the same way.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "platform/audio_output.h"

namespace vantor::platform {

class LineMix {
 public:
  // Frames rendered per call into a source; longer mixes are cut.
  static constexpr int kChunkFrames = 1024;

  LineMix();

  // The caller serialises these two with mix() (the output's own lock).
  void setSource(AudioLine line, AudioSource* source);
  bool anySource() const;

  // Any thread; takes effect at the next chunk.
  void setLineGain(AudioLine line, float gain, bool muted);
  void setMainGain(float gain, bool muted);

  // Overwrites `frames` interleaved stereo frames of `out` with the mix.
  void mix(float* out, int frames, int rate);

 private:
  struct Gain {
    std::atomic<float> value{1.0f};
    std::atomic<bool> muted{false};
    float effective() const;
  };
  void mixChunk(float* out, int frames, int rate);

  std::array<AudioSource*, kAudioLineCount> sources_{};
  std::array<Gain, kAudioLineCount> lineGains_;
  Gain mainGain_;
  std::vector<float> scratch_;
};

}  // namespace vantor::platform
