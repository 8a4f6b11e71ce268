/*
 * Plays small PCM buffers through a MixerWaveOut and checks the stereo float mix that comes out at
 * 44100 frames a second. The fake output stands in for the device: a test pulls frames from its
 * wave line, which drives the voice and in the end signals the done event. A voice must be opened
 * with a format before it can play, and takes one buffer at a time. Positions are counted in bytes
 * of the source format, over all passes of a loop.
 */
#include "platform/mixer_wave_out.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/clock.h"
#include "tests/support/fake_audio_output.h"

namespace vantor::platform {
namespace {

using testing::FakeAudioOutput;

// Fills in the derived fields so that they agree: two channels of 16 bits at 44100 give blocks of
// 4 bytes and 176400 bytes a second.
WaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  return {kWaveFormatPcm, channels, rate, rate * block, block, bits};
}

// The order of the members matters: out is built on output, and done is created by clock.
struct Voice {
  explicit Voice(bool available) : output(available) {}
  FakeAudioOutput output;
  VirtualClock clock;
  MixerWaveOut out{output};
  std::unique_ptr<WaitableEvent> done = clock.createEvent(true, false);
};

TEST(MixerWaveOut, TakesPcmOf8Or16BitsOneOrTwoChannels) {
  EXPECT_TRUE(MixerWaveOut::playable(pcm(1, 11025, 8)));
  EXPECT_TRUE(MixerWaveOut::playable(pcm(2, 48000, 16)));
  EXPECT_FALSE(MixerWaveOut::playable(pcm(1, 22050, 24)));
  EXPECT_FALSE(MixerWaveOut::playable(pcm(3, 22050, 16)));
  WaveFormat mulaw = pcm(1, 8000, 8);
  // Tag 7 is mu-law. The other fields stay valid, so it is the tag alone that gets the format
  // refused.
  mulaw.formatTag = 7;
  EXPECT_FALSE(MixerWaveOut::playable(mulaw));
  WaveFormat badBlock = pcm(2, 22050, 16);
  // Stereo at 16 bits needs blocks of 4 bytes; a format that contradicts itself is refused.
  badBlock.blockAlign = 2;
  EXPECT_FALSE(MixerWaveOut::playable(badBlock));
  WaveFormat badRate = pcm(1, 22050, 16);
  badRate.averageBytesPerSecond = 0;
  EXPECT_FALSE(MixerWaveOut::playable(badRate));
}

TEST(MixerWaveOut, ReportsTwoChannelsAllStandardFormatsAndVolumeBits) {
  Voice v(true);
  WaveOutCaps caps = v.out.capabilities();
  EXPECT_EQ(caps.channels, 2);
  // Twelve bits, one for each mix of 11025, 22050 or 44100 Hz, mono or stereo, and 8 or 16 bits.
  EXPECT_EQ(caps.formats, 0xFFFu);
  EXPECT_EQ(caps.support & 0xC, 0xCu);
}

TEST(MixerWaveOut, StereoAtTheDeviceRatePlaysSampleForSample) {
  Voice v(true);
  // Little-endian samples: 0x4000 is 16384, divided by 32768 gives 0.5.
  std::vector<uint8_t> data = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0};  // (0.5, -0.5), (0.25, -0.25)
  ASSERT_TRUE(v.out.open(pcm(2, 44100, 16), *v.done));
  ASSERT_TRUE(v.out.play(data.data(), data.size(), 1));
  auto mix = v.output.pull(AudioLine::Wave, 4);
  EXPECT_FLOAT_EQ(mix[0], 0.5f);
  EXPECT_FLOAT_EQ(mix[1], -0.5f);
  EXPECT_FLOAT_EQ(mix[2], 0.25f);
  EXPECT_FLOAT_EQ(mix[3], -0.25f);
  EXPECT_EQ(mix[4], 0.0f);  // over after its last frame
  EXPECT_TRUE(v.out.finished());
  EXPECT_TRUE(v.done->wait(0));
  EXPECT_EQ(v.out.positionBytes(), 8u);
  v.out.reset();
  // After the reset the line has no source left to pull from.
  EXPECT_EQ(v.output.source(AudioLine::Wave), nullptr);
}

TEST(MixerWaveOut, MonoIsResampledToTheDeviceRateOnBothSides) {
  Voice v(true);
  std::vector<uint8_t> data = {128, 192, 128, 64};  // 0, 0.5, 0, -0.5
  ASSERT_TRUE(v.out.open(pcm(1, 22050, 8), *v.done));
  ASSERT_TRUE(v.out.play(data.data(), data.size(), 1));
  auto mix = v.output.pull(AudioLine::Wave, 8);
  // Each source sample covers two output frames, the odd ones halfway between neighbours: (0 +
  // 0.5) / 2 = 0.25. The last sample has no neighbour, so it is held.
  const float expected[] = {0.0f, 0.25f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -0.5f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(mix[2 * i], expected[i]) << i;
    EXPECT_FLOAT_EQ(mix[2 * i + 1], expected[i]) << i;
  }
  EXPECT_TRUE(v.out.finished());
}

TEST(MixerWaveOut, TheDeviceLoopsTheBuffer) {
  Voice v(true);
  std::vector<uint8_t> data = {200, 60};
  ASSERT_TRUE(v.out.open(pcm(1, 44100, 8), *v.done));
  ASSERT_TRUE(v.out.play(data.data(), data.size(), 3));
  auto mix = v.output.pull(AudioLine::Wave, 7);
  // Samples of 8 bits are unsigned around 128: 200 gives 72 / 128 = 0.5625.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mix[2 * i], (data[i % 2] - 128) / 128.0f) << i;
  EXPECT_EQ(mix[12], 0.0f);
  EXPECT_EQ(v.out.positionBytes(), 6u);

  ASSERT_TRUE(v.out.open(pcm(1, 44100, 8), *v.done) == false);  // already open
  v.out.close();
  ASSERT_TRUE(v.out.open(pcm(1, 44100, 8), *v.done));
  ASSERT_TRUE(v.out.play(data.data(), data.size(), kWaveLoopForever));
  // An odd number of frames makes pulls end in the middle of the two-frame buffer, so the loop has
  // to go on from there in the next pull.
  for (int round = 0; round < 100; ++round) v.output.pull(AudioLine::Wave, 1001);
  EXPECT_FALSE(v.out.finished());
  EXPECT_EQ(v.out.positionBytes(), 100100u);
  v.out.reset();
  // With no buffer there is no position, which is not the same as position 0.
  EXPECT_EQ(v.out.positionBytes(), std::nullopt);
}

TEST(MixerWaveOut, WithoutADeviceTheVoiceIsPulledAllTheSame) {
  Voice v(false);
  std::vector<uint8_t> data(22050, 128);  // one second
  ASSERT_TRUE(v.out.open(pcm(1, 22050, 8), *v.done));
  ASSERT_TRUE(v.out.play(data.data(), data.size(), 3));
  ASSERT_NE(v.output.source(AudioLine::Wave), nullptr);
  // 150 pulls of 441 frames are 66150 device frames, or 33075 source frames of one byte each. The
  // three passes last three seconds, so this is the halfway point.
  for (int i = 0; i < 150; ++i) v.output.pull(AudioLine::Wave, 441);  // 1.5 s
  EXPECT_EQ(v.out.positionBytes(), 33075u);
  EXPECT_FALSE(v.out.finished());
  for (int i = 0; i < 150; ++i) v.output.pull(AudioLine::Wave, 441);
  EXPECT_TRUE(v.out.finished());
  EXPECT_TRUE(v.done->wait(0));
  EXPECT_EQ(v.out.positionBytes(), 66150u);
}

TEST(MixerWaveOut, AnEmptyBufferEndsAtOnce) {
  Voice v(true);
  ASSERT_TRUE(v.out.open(pcm(2, 22050, 16), *v.done));
  std::vector<uint8_t> data = {1, 2, 3};  // less than one frame
  // Not one whole frame of 4 bytes fits. Looping over nothing would have no end, so even an
  // endless loop is over at once.
  ASSERT_TRUE(v.out.play(data.data(), data.size(), kWaveLoopForever));
  EXPECT_TRUE(v.out.finished());
  EXPECT_TRUE(v.done->wait(0));
  // A buffer that has finished still holds the place.
  EXPECT_FALSE(v.out.play(data.data(), data.size(), 1)) << "one buffer at a time";
}

}  // namespace
}  // namespace vantor::platform
