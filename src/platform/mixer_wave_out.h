// The wave out of both backends: one voice on the wave line of the audio
// output, converted to float stereo and resampled to the device rate by
// linear interpolation. The output pulls it even without a device (in
// engine time), so its position and its end move as if it were heard.
#pragma once

#include <atomic>

#include "platform/audio_output.h"
#include "platform/wave_out.h"

namespace vantor::platform {

class MixerWaveOut final : public WaveOut, private AudioSource {
 public:
  explicit MixerWaveOut(AudioOutput& output) : output_(output) {}
  ~MixerWaveOut() override;

  WaveOutCaps capabilities() override { return WaveOutCaps{}; }
  bool open(const WaveFormat& format, WaitableEvent& done) override;
  bool play(const uint8_t* data, size_t size, uint32_t loops) override;
  bool finished() override { return finished_.load(); }
  void reset() override;
  std::optional<uint64_t> positionBytes() override;
  void close() override;

  // True for the formats `open` takes.
  static bool playable(const WaveFormat& format);

 private:
  void render(float* out, int frames, int rate) override;
  float sample(uint64_t frame, int channel) const;
  void finish();
  uint64_t totalFrames() const;

  AudioOutput& output_;

  bool open_ = false;
  bool playing_ = false;
  WaveFormat format_;
  WaitableEvent* done_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint64_t framesPerLoop_ = 0;
  uint32_t loops_ = 0;
  std::atomic<bool> finished_{false};
  std::atomic<uint64_t> playedFrames_{0};

  // Audio thread: the position within the current loop (32.32 fixed
  // point, in source frames) and the loops completed.
  uint64_t loopPosition_ = 0;
  uint64_t loopsDone_ = 0;
};

}  // namespace vantor::platform
