#include "sound/midi_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/archive_set.h"
#include "platform/headless/backend.h"
#include "tests/sound/midi_test_files.h"
#include "tests/support/run_program.h"
#include "testkit/game_builder.h"

namespace vantor::sound {
namespace {

using testing::smf;

// One second at 96 ticks a quarter and 120 quarters a minute: a note at 0,
// the end of the track 192 ticks later.
std::vector<uint8_t> oneSecondSong(uint8_t key = 0x3C) {
  return smf(96, {0x00, 0x90, key, 0x40, 0x81, 0x40, 0xFF, 0x2F, 0x00});
}

// A headless engine (virtual clock) with a MIDI set of two songs.
class MidiPlayerTest : public ::testing::Test {
 protected:
  MidiPlayerTest() {
    platform::BackendOptions options;
    options.virtualClock = true;
    options.configDir = (dir_ / "config").string();
    std::string error;
    backend_ = platform::HeadlessBackend::create(options, error);
    EXPECT_TRUE(backend_) << error;
    set_ = std::make_unique<archive::ArchiveSet>(backend_->platform());
    player_ = std::make_unique<MidiPlayer>(backend_->platform(), *set_);
  }
  ~MidiPlayerTest() override {
    player_.reset();
    set_.reset();
  }
  platform::Clock& clock() { return backend_->platform().clock; }
  uint32_t elapsed() { return clock().ticks() - platform::VirtualClock::kStartTick; }
  void openSet() {
    std::string error;
    const auto volume = dir_ / "AMIDI.QRC";
    ASSERT_TRUE(testkit::writeVolume(volume, {{1, oneSecondSong()}, {2, oneSecondSong(0x40)}, {3, {'j', 'u', 'n', 'k'}}},
                                     error))
        << error;
    archive::VolumeNameTable names;
    names[1] = volume.string();
    ASSERT_TRUE(player_->openMidi(names, archive::kEntryLimit));
  }

  vantor::testing::TempDir dir_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<archive::ArchiveSet> set_;
  std::unique_ptr<MidiPlayer> player_;
};

TEST_F(MidiPlayerTest, LoopCountOnePlaysOnceAndTheWorkerEndsByItself) {
  ASSERT_TRUE(player_->startWorker(oneSecondSong(), 1));
  EXPECT_TRUE(player_->isMidiPlaying());
  clock().sleep(500);
  const int32_t position = player_->midiPosition();
  EXPECT_GT(position, 400);
  EXPECT_LT(position, 500);  // the reset before the song takes its 50 ms
  clock().sleep(1000);
  EXPECT_FALSE(player_->isMidiPlaying());
  EXPECT_EQ(player_->workerExitCode(), 0);
  EXPECT_EQ(player_->midiPosition(), -1);  // the worker has ended: nobody answers
  EXPECT_FALSE(player_->pauseMidi());  // asks, and sees the worker's end
  EXPECT_TRUE(player_->resumeMidi());  // not paused: nothing to ask
  player_->stopMidi();
  EXPECT_EQ(player_->midiPosition(), -1);
}

TEST_F(MidiPlayerTest, ForeverLoopsUntilStoppedAndThePositionRestartsEachLoop) {
  ASSERT_TRUE(player_->startWorker(oneSecondSong(), -1));
  clock().sleep(5000);
  EXPECT_TRUE(player_->isMidiPlaying());
  // The song starts ~60 ms in (reset, then 50 ms): at 5 s it is ~940 ms
  // into its fifth loop, 200 ms later ~140 ms into the sixth.
  const int32_t late = player_->midiPosition();
  clock().sleep(200);
  const int32_t early = player_->midiPosition();
  EXPECT_GT(late, 850);
  EXPECT_LT(late, 1000);
  EXPECT_GT(early, 50);
  EXPECT_LT(early, 250);
  const uint32_t before = elapsed();
  player_->stopMidi();
  EXPECT_LT(elapsed() - before, 30u);  // within a pull or two
  EXPECT_FALSE(player_->isMidiPlaying());
  EXPECT_EQ(player_->midiPosition(), -1);
}

TEST_F(MidiPlayerTest, PausingTwiceAndResumingOnceLeavesTheSongPlaying) {
  ASSERT_TRUE(player_->startWorker(oneSecondSong(), -1));
  clock().sleep(300);
  EXPECT_TRUE(player_->pauseMidi());
  EXPECT_TRUE(player_->isMidiPaused());
  const int32_t held = player_->midiPosition();
  EXPECT_TRUE(player_->pauseMidi());  // already paused
  clock().sleep(2000);
  EXPECT_EQ(player_->midiPosition(), held);
  EXPECT_TRUE(player_->resumeMidi());
  EXPECT_FALSE(player_->isMidiPaused());
  EXPECT_TRUE(player_->resumeMidi());  // not paused: nothing to do
  clock().sleep(100);
  EXPECT_NEAR(player_->midiPosition(), held + 100, 20);
  player_->stopMidi();
  EXPECT_FALSE(player_->isMidiPaused());
}

TEST_F(MidiPlayerTest, RequestsWithoutAWorker) {
  EXPECT_FALSE(player_->isMidiPlaying());
  EXPECT_FALSE(player_->pauseMidi());
  EXPECT_FALSE(player_->resumeMidi());
  EXPECT_EQ(player_->midiPosition(), -1);
  EXPECT_EQ(player_->currentMidiEntry(), -1);
  player_->stopMidi();
  EXPECT_FALSE(player_->startWorker({}, 1));
}

TEST_F(MidiPlayerTest, PlayMidiRefusesBadArgumentsAndDoesNotRestartThePlayingEntry) {
  openSet();
  EXPECT_TRUE(player_->midiAvailable());
  EXPECT_FALSE(player_->playMidi(1, 0));
  EXPECT_FALSE(player_->playMidi(1, -2));
  EXPECT_FALSE(player_->playMidi(0, 1));
  EXPECT_FALSE(player_->playMidi(9, 1));  // no such entry
  EXPECT_FALSE(player_->isMidiPlaying());

  ASSERT_TRUE(player_->playMidi(1, -1));
  EXPECT_EQ(player_->currentMidiEntry(), 1);
  clock().sleep(500);
  const int32_t before = player_->midiPosition();
  EXPECT_TRUE(player_->playMidi(1, -1));  // already playing: not restarted
  EXPECT_GE(player_->midiPosition(), before);

  EXPECT_TRUE(player_->pauseMidi());
  EXPECT_TRUE(player_->playMidi(1, -1));  // paused: started again from the top
  EXPECT_FALSE(player_->isMidiPaused());
  clock().sleep(10);
  EXPECT_LT(player_->midiPosition(), 10);

  ASSERT_TRUE(player_->playMidi(2, 1));
  EXPECT_EQ(player_->currentMidiEntry(), 2);

  // Data that is no song: the worker starts, refuses it and ends at once.
  ASSERT_TRUE(player_->playMidi(3, 1));
  clock().sleep(5);
  EXPECT_FALSE(player_->isMidiPlaying());
  EXPECT_EQ(player_->workerExitCode(), -1);
  EXPECT_EQ(player_->currentMidiEntry(), 3);
}

TEST_F(MidiPlayerTest, TheSilenceTestFileLastsFiveSeconds) {
  const std::filesystem::path dir = testing::midiTestData();
  if (dir.empty()) GTEST_SKIP() << "no shared MIDI test data beside the checkout";
  ASSERT_TRUE(player_->startWorker(testing::readBytes(dir / "test-silence-text-metaevent.mid"), 1));
  clock().sleep(4900);
  EXPECT_TRUE(player_->isMidiPlaying());
  clock().sleep(200);
  EXPECT_FALSE(player_->isMidiPlaying());
  EXPECT_EQ(player_->workerExitCode(), 0);
}

TEST(MidiPlayerWithoutStreams, PlaySucceedsWithoutEffectOnOldSystems) {
  vantor::testing::TempDir dir;
  platform::BackendOptions options;
  options.virtualClock = true;
  options.configDir = (dir / "config").string();
  std::string error;
  auto backend = platform::HeadlessBackend::create(options, error);
  ASSERT_TRUE(backend) << error;
  platform::Platform& platform = backend->platform();
  platform.systemVersion = 3;
  archive::ArchiveSet set(platform);
  MidiPlayer player(platform, set);
  EXPECT_TRUE(player.playMidi(1, 0));  // even what would be refused
  EXPECT_FALSE(player.isMidiPlaying());
  EXPECT_FALSE(player.midiAvailable());
}

}  // namespace
}  // namespace vantor::sound
