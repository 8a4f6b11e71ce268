/*
 * Plays waves from a freshly written volume through the WavePlayer and a mixer device into a test
 * output. The fixture's start must run first, as it builds the chain from backend to player. Sound
 * moves on only when a test pulls frames from the output, so positions are exact and need no real
 * time. wavePosition gives the milliseconds played, or -1 when nothing is playing, and the tests
 * use it to see whether a worker is alive.
 */
#include "sound/wave_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/backend.h"
#include "platform/mixer_wave_out.h"
#include "sound/wave_format.h"
#include "testkit/game_builder.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/run_program.h"

namespace vantor::sound {
namespace {

using platform::AudioLine;

WaveFormat mono8(uint32_t rate) { return {kWaveFormatPcm, 1, rate, rate, 1, 8}; }

// A file that cannot be opened gives an empty vector, which the caller takes as the sign that the
// shared files are absent.
std::vector<uint8_t> sharedFile(const char* name) {
  std::ifstream in(std::filesystem::path(VANTOR_SHARED_TESTDATA) / "wav" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A headless platform on the virtual clock, a wave set of the given
// entries, and the wave player on a voice of a test output.
class WavePlayerTest : public ::testing::Test {
 protected:
  void start(const testkit::VolumeEntries& entries, bool deviceOpen = false) {
    platform::BackendOptions options;
    options.virtualClock = true;
    options.configDir = (dir / "config").string();
    std::string error;
    backend = platform::makeHeadlessBackend(options, error);
    ASSERT_TRUE(backend) << error;
    ASSERT_TRUE(testkit::writeVolume(dir / "AWAVE.QRC", entries, error)) << error;
    // deviceOpen only sets what the output reports as available; pull renders the attached source
    // either way, so positions can advance without an open device.
    output = std::make_unique<testing::FakeAudioOutput>(deviceOpen);
    auto& p = backend->platform();
    waveOut = std::make_unique<platform::MixerWaveOut>(*output);
    set = std::make_unique<archive::CachedArchiveSet>(p, 1048576);
    player = std::make_unique<WavePlayer>(*waveOut, p.sync, *set);
    archive::VolumeNameTable names;
    names[1] = (dir / "AWAVE.QRC").string();
    ASSERT_TRUE(player->openWave(names, archive::kEntryLimit));
  }
  // Takes the chain down from the top: the player is built on the set and the device, and the
  // device on the output.
  void TearDown() override {
    player.reset();
    set.reset();
    waveOut.reset();
  }
  // Plays and waits until the worker has the voice on the line.
  void play(int32_t entry, int32_t loops) {
    ASSERT_TRUE(player->playWave(entry, loops));
    ASSERT_EQ(player->wavePosition(), 0);
  }
  // Lets the output pull `ms` milliseconds of the wave line.
  void advance(int ms) {
    // 441 frames are 10 ms at the output's default rate of 44100. Any rest below 10 ms is dropped,
    // so pass multiples of ten.
    for (int i = 0; i < ms / 10; ++i) output->pull(AudioLine::Wave, 441);
  }

  // Members are destroyed in reverse order, so the directory outlives everything that may have
  // files in it, and the output and backend outlive the player's parts.
  testing::TempDir dir;
  std::unique_ptr<platform::Backend> backend;
  std::unique_ptr<testing::FakeAudioOutput> output;
  std::unique_ptr<platform::MixerWaveOut> waveOut;
  std::unique_ptr<archive::CachedArchiveSet> set;
  std::unique_ptr<WavePlayer> player;
};

TEST_F(WavePlayerTest, LoopCountsAndTheEndOfASound) {
  start({{1, writeWave(mono8(11025), std::vector<uint8_t>(11025, 128))}});  // one second
  EXPECT_EQ(player->wavePosition(), -1);
  play(1, 1);
  advance(400);
  EXPECT_EQ(player->wavePosition(), 400);
  // 400 + 700 = 1100 ms, past the end of the one-second sound.
  advance(700);
  EXPECT_EQ(player->wavePosition(), -1) << "ended by itself: the worker no longer answers";

  play(1, 3);
  // Three passes last 3000 ms. The position counts across them instead of restarting: 2520 lies in
  // the third pass, and 600 more passes the end.
  advance(2520);
  EXPECT_EQ(player->wavePosition(), 2520);
  advance(600);
  EXPECT_EQ(player->wavePosition(), -1);

  // A count of -1 repeats without end; after 60 passes the sound still runs, and stopWave is what
  // ends it.
  play(1, -1);
  advance(60000);
  EXPECT_EQ(player->wavePosition(), 60000);
  player->stopWave();
  EXPECT_EQ(player->wavePosition(), -1);
}

TEST_F(WavePlayerTest, WhatIsNoPlayableWaveStartsAWorkerThatEndsAtOnce) {
  // Entries 1 and 2 exist but cannot be played: one is plain text, the other 24-bit PCM. For these
  // playWave still returns true, and the failure shows only as position -1.
  testkit::VolumeEntries entries = {{1, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}},
                                    {2, writeWave({kWaveFormatPcm, 1, 22050, 66150, 3, 24}, std::vector<uint8_t>(99))},
                                    {3, writeWave(mono8(22050), std::vector<uint8_t>(2205, 128))}};
  auto listBefore = sharedFile("dink-intro-LIST-before-data.wav");
  auto mulaw = sharedFile("gentle-X-mulaw.wav");
  auto fact = sharedFile("lbreakout2-attach-fact.wav");
  const bool shared = !listBefore.empty();
  // Numbers 4 to 6 are filled only when the shared files are there, so 7 is missing in both cases.
  if (shared) {
    entries[4] = listBefore;
    entries[5] = mulaw;
    entries[6] = fact;
  }
  start(entries);
  EXPECT_FALSE(player->playWave(0, 1));
  EXPECT_FALSE(player->playWave(7, 1)) << "missing entry";
  for (int entry : {1, 2}) {
    EXPECT_TRUE(player->playWave(entry, 1)) << entry;
    EXPECT_EQ(player->wavePosition(), -1) << entry;
  }
  // This endless sound is still running when entries 4 and 5 are tried. Their -1 therefore also
  // shows that a new call ends the old sound even if the new one cannot play.
  EXPECT_TRUE(player->playWave(3, -1));
  EXPECT_EQ(player->wavePosition(), 0);
  if (!shared) GTEST_SKIP() << "the shared WAV files are not beside the checkout (../shared/testdata/wav)";
  for (int entry : {4, 5}) {
    EXPECT_TRUE(player->playWave(entry, 1)) << entry;
    EXPECT_EQ(player->wavePosition(), -1) << entry;
  }
  // The file's 610 samples at 22050 last about 27 ms, so 20 ms is still within the first pass.
  play(6, -1);
  advance(20);
  EXPECT_EQ(player->wavePosition(), 20) << "a fact chunk before the data plays";
}

TEST_F(WavePlayerTest, ThePairReachesTheDeviceSideBySide) {
  const std::vector<uint8_t> first = {200, 200, 200}, second = {56};
  // Both waves have the output's own rate, so each sample becomes one frame and the mix can be
  // compared value by value.
  start({{1, writeWave(mono8(44100), first)}, {2, writeWave(mono8(44100), second)}}, true);
  ASSERT_TRUE(player->playWavePair(1, 2, 1));
  // The worker has the voice on the wave line once it answers a position.
  EXPECT_EQ(player->wavePosition(), 0);
  auto mix = output->pull(AudioLine::Wave, 4);
  // 8-bit samples are centred on 128: 200 is +72 and 56 is -72, divided by 128. The second wave
  // has one sample, so the right side is silent from the second frame; the fourth frame lies past
  // the end of both.
  const float loud = 72 / 128.0f;
  const float expected[] = {loud, -loud, loud, 0, loud, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(mix[i], expected[i]) << i;
  // A pair is refused if its second entry is 0 or missing, even though the first exists.
  EXPECT_FALSE(player->playWavePair(1, 0, 1));
  EXPECT_FALSE(player->playWavePair(1, 3, 1));
}

TEST_F(WavePlayerTest, FormatsAndDeviceInfo) {
  start({});
  EXPECT_EQ(player->deviceChannels(), 2);
  EXPECT_EQ(player->deviceVolumeSupport(), 3);
  for (int channels : {1, 2})
    for (int rate : {11, 22, 44})
      for (int bits : {8, 16}) EXPECT_TRUE(player->waveFormatSupported(channels, rate, bits));
  // Each refusal departs from a supported combination in one value only: rate, channels or bits.
  EXPECT_FALSE(player->waveFormatSupported(2, 48, 16));
  EXPECT_FALSE(player->waveFormatSupported(3, 44, 16));
  EXPECT_FALSE(player->waveFormatSupported(1, 22, 24));
}

}  // namespace
}  // namespace vantor::sound
