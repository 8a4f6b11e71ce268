// An audio output with no device: a thread of its own pulls the mix at the
// pace of a Clock and throws the samples away. With the virtual clock of
// headless runs the sources advance in engine time, so positions, loop
// ends and waits come out the same on every run; with the real clock (no
// sound device, or --mute) they advance in wall time as if heard.
//
// The thread runs only while a line has a source: with nothing attached it
// waits without a time-out, so an idle engine still counts as blocked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_mix.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::platform {

class ClockedAudioOutput final : public AudioOutput {
 public:
  // Milliseconds of engine time between two pulls.
  static constexpr uint32_t kPullMs = 10;

  ClockedAudioOutput(Clock& clock, Sync& sync, int rate = 44100);
  ~ClockedAudioOutput() override;
  ClockedAudioOutput(const ClockedAudioOutput&) = delete;
  ClockedAudioOutput& operator=(const ClockedAudioOutput&) = delete;

  bool available() const override { return false; }
  int sampleRate() const override { return rate_; }
  void attach(AudioLine line, AudioSource* source) override;
  void setLineGain(AudioLine line, float gain, bool muted) override;
  void setMainGain(float gain, bool muted) override;

  // Frames mixed since the output was made. Any thread.
  uint64_t framesMixed();

 private:
  void run();

  Clock& clock_;
  const int rate_;
  std::unique_ptr<Lock> lock_;           // the mix's sources, stop_, framesMixed_
  std::unique_ptr<WaitableEvent> wake_;  // a source came, or the output closes
  LineMix mix_;
  std::vector<float> buffer_;
  bool stop_ = false;
  uint64_t framesMixed_ = 0;
  std::unique_ptr<Thread> thread_;  // last: started when all else exists
};

}  // namespace vantor::platform
