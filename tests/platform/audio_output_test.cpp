#include <gtest/gtest.h>

#include <vector>

#include "platform/audio_mix.h"
#include "platform/clocked_audio_output.h"
#include "platform/headless/clock.h"

namespace vantor::platform {
namespace {

// Adds a constant to both channels and counts the frames it was asked for.
class ConstantSource final : public AudioSource {
 public:
  explicit ConstantSource(float value) : value_(value) {}
  void render(float* out, int frames, int rate) override {
    rate_ = rate;
    for (int i = 0; i < frames * 2; ++i) out[i] += value_;
    frames_ += static_cast<uint64_t>(frames);
  }
  uint64_t frames() const { return frames_; }
  int rate() const { return rate_; }

 private:
  float value_;
  uint64_t frames_ = 0;
  int rate_ = 0;
};

TEST(LineMix, AppliesLineAndMainGainsMutesAndClips) {
  LineMix mix;
  ConstantSource cd(0.5f), midi(0.25f), wave(0.9f);
  mix.setSource(AudioLine::Cd, &cd);
  mix.setSource(AudioLine::Midi, &midi);
  std::vector<float> out(8, 7.0f);
  mix.mix(out.data(), 4, 44100);
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.75f);  // overwritten, not added to

  mix.setLineGain(AudioLine::Cd, 0.5f, false);
  mix.setMainGain(0.5f, false);
  mix.mix(out.data(), 4, 44100);
  for (float s : out) EXPECT_FLOAT_EQ(s, (0.25f + 0.25f) * 0.5f);

  mix.setLineGain(AudioLine::Midi, 1.0f, true);  // muted keeps its gain for later
  mix.mix(out.data(), 4, 44100);
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.125f);
  EXPECT_EQ(midi.frames(), 12u);  // a muted line still advances

  mix.setLineGain(AudioLine::Midi, 1.0f, false);
  mix.setLineGain(AudioLine::Cd, 1.0f, false);
  mix.setMainGain(1.0f, false);
  mix.setSource(AudioLine::Wave, &wave);
  mix.mix(out.data(), 4, 44100);
  for (float s : out) EXPECT_FLOAT_EQ(s, 1.0f);  // 1.65 clipped

  mix.setMainGain(1.0f, true);
  mix.mix(out.data(), 4, 44100);
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.0f);
}

TEST(LineMix, LongMixesAreCutIntoChunksOfTheSource) {
  LineMix mix;
  ConstantSource source(0.1f);
  mix.setSource(AudioLine::Wave, &source);
  std::vector<float> out(static_cast<size_t>(LineMix::kChunkFrames) * 5 * 2);
  mix.mix(out.data(), LineMix::kChunkFrames * 5 / 2, 22050);
  EXPECT_EQ(source.frames(), static_cast<uint64_t>(LineMix::kChunkFrames) * 5 / 2);
  EXPECT_EQ(source.rate(), 22050);
  EXPECT_FLOAT_EQ(out[LineMix::kChunkFrames * 5 - 1], 0.1f);
  EXPECT_FLOAT_EQ(out[LineMix::kChunkFrames * 5], 0.0f);  // past what was asked: untouched
}

TEST(ClockedAudioOutput, PullsTheSourcesInEngineTime) {
  VirtualClock clock;
  ClockedAudioOutput output(clock, clock);
  EXPECT_FALSE(output.available());
  EXPECT_EQ(output.sampleRate(), 44100);

  clock.sleep(500);  // nothing attached: nothing pulled
  EXPECT_EQ(output.framesMixed(), 0u);

  ConstantSource source(0.0f);
  output.attach(AudioLine::Midi, &source);
  // Pulls come every 10 ms; waking 5 ms after one sees it done.
  clock.sleep(1005);
  EXPECT_EQ(source.frames(), 44100u);  // one second of engine time, to the frame
  clock.sleep(250);
  EXPECT_EQ(source.frames(), 1250u * 441u / 10u);

  output.attach(AudioLine::Midi, nullptr);
  const uint64_t after = source.frames();
  clock.sleep(1000);
  EXPECT_EQ(source.frames(), after);  // detached: never asked again

  output.attach(AudioLine::Wave, &source);  // a new stretch counts from its own start
  clock.sleep(105);
  EXPECT_EQ(source.frames(), after + 4410u);
}

TEST(ClockedAudioOutput, RunsTheSameOnTwoRuns) {
  auto run = [] {
    VirtualClock clock;
    ClockedAudioOutput output(clock, clock);
    ConstantSource source(0.0f);
    output.attach(AudioLine::Cd, &source);
    clock.sleep(37);
    output.attach(AudioLine::Cd, nullptr);
    return source.frames();
  };
  const uint64_t first = run();
  EXPECT_EQ(first, run());
  EXPECT_EQ(first, 30u * 441u / 10u);  // pulls every 10 ms: the 7 ms after the third are not yet due
}

}  // namespace
}  // namespace vantor::platform
