// An audio output for tests: the test pulls the mix itself, so what a
// source renders can be looked at sample by sample. Gains are recorded,
// not applied.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/audio_output.h"

namespace vantor::testing {

class FakeAudioOutput final : public platform::AudioOutput {
 public:
  explicit FakeAudioOutput(bool available = true, int rate = 44100) : available_(available), rate_(rate) {}

  bool available() const override { return available_; }
  int sampleRate() const override { return rate_; }
  void attach(platform::AudioLine line, platform::AudioSource* source) override {
    std::lock_guard<std::mutex> hold(mutex_);
    sources_[static_cast<size_t>(line)] = source;
  }
  void setLineGain(platform::AudioLine line, float gain, bool muted) override {
    lineGains_[static_cast<size_t>(line)] = muted ? 0.0f : gain;
  }
  void setMainGain(float gain, bool muted) override { mainGain_ = muted ? 0.0f : gain; }

  platform::AudioSource* source(platform::AudioLine line) {
    std::lock_guard<std::mutex> hold(mutex_);
    return sources_[static_cast<size_t>(line)];
  }
  // Renders `frames` stereo frames of one line (zeros when it has no source).
  std::vector<float> pull(platform::AudioLine line, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard<std::mutex> hold(mutex_);
    if (auto* s = sources_[static_cast<size_t>(line)]) s->render(out.data(), frames, rate_);
    return out;
  }

  std::array<float, platform::kAudioLineCount> lineGains_{1.0f, 1.0f, 1.0f};
  float mainGain_ = 1.0f;

 private:
  bool available_;
  int rate_;
  std::mutex mutex_;
  std::array<platform::AudioSource*, platform::kAudioLineCount> sources_{};
};

}  // namespace vantor::testing
