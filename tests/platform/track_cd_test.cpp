/*
 * Checks CD audio played from track files: file names are turned into track numbers, folders are
 * searched, and a player feeds the chosen file to a fake audio output. The fixture writes small
 * WAV files of one constant level, so the mixed samples can be predicted. Time is a virtual clock
 * that the tests move on themselves, in step with the samples they pull. The end of a track comes
 * back as the serial that play returned, gathered in a list. A disc has to be opened before play
 * gives a serial other than 0.
 */
#include "platform/track_cd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/headless/clock.h"
#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "platform/track_files.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

// value_or(0) lets 0 stand for "not a track". Case and leading zeros don't matter, and since
// track002 is taken, track100 is refused for its value and not for its three digits.
TEST(TrackFiles, NamesThatStandForATrack) {
  const std::pair<const char*, int> cases[] = {
      {"track2.ogg", 2},   {"track02.flac", 2}, {"track_2.mp3", 2}, {"Track02.wav", 2}, {"TRACK12.OGG", 12},
      {"track_10.wav", 10}, {"track002.ogg", 2}, {"track.ogg", 0},   {"track0.ogg", 0},  {"track02.aiff", 0},
      {"track02", 0},       {"tracks02.ogg", 0}, {"track-2.ogg", 0}, {"track2a.ogg", 0}, {"track100.ogg", 0},
      {"mytrack02.ogg", 0}};
  for (auto& [name, number] : cases) EXPECT_EQ(trackNumberOf(name).value_or(0), number) << name;
}

// Track files of `frames` frames of a constant level in a fresh directory.
class TrackCdTest : public ::testing::Test {
 protected:
  TrackCdTest() : files_(codec_) {}

  // Writes a 44-byte header and then mono 16-bit samples. Parent folders are made first, so a test
  // can name a file in a folder that isn't there yet.
  void writeTrack(const std::filesystem::path& path, uint32_t rate, uint32_t frames, int16_t level) {
    std::filesystem::create_directories(path.parent_path());
    const uint32_t dataSize = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // The numbers go out in the machine's own byte order, which matches WAV only on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 800 frames are 1600 bytes of data, a file of 1644
    // and a value of 1636 here.
    u32(dataSize + 36);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(level));
  }
  // The player works on the fixture's members and its callback captures this, so it must not
  // outlive the test.
  std::unique_ptr<TrackCd> makeCd() {
    return std::make_unique<TrackCd>(files_, output_, clock_, [this](uint32_t serial) { notified_.push_back(serial); },
                                     dir_.path().string());
  }
  // Pulls until the feeder has reported the end (or `limit` pulls).
  int pullUntilNotified(int limit) {
    // 441 frames are 10 ms of output at 44100 Hz, so pulls and clock advance together. The result
    // is the number of pulls made before the notice was seen.
    for (int i = 0; i < limit; ++i) {
      if (!notified_.empty()) return i;
      output_.pull(AudioLine::Cd, 441);
      clock_.sleep(10);
    }
    return limit;
  }

  // The order matters: files_ is built from codec_, and the folder, declared first, is removed
  // last.
  testing::TempDir dir_;
  Cp932Codec codec_;
  PosixFiles files_;
  testing::FakeAudioOutput output_{false};
  VirtualClock clock_;
  std::vector<uint32_t> notified_;
};

TEST_F(TrackCdTest, NoTrackFilesIsNoDisc) {
  std::filesystem::create_directories(dir_ / "cd");
  std::ofstream(dir_ / "readme.txt") << "no tracks";
  auto cd = makeCd();
  EXPECT_FALSE(cd->open());
  EXPECT_EQ(cd->play(1), 0u);
}

// The result is keyed by track number, so the two files for track 2 make one entry and the size is
// 3.
TEST_F(TrackCdTest, TracksComeFromTheGameFolderThenCdThenMusic) {
  writeTrack(dir_ / "Track02.wav", 8000, 800, 1000);
  writeTrack(dir_ / "CD" / "track02.wav", 8000, 800, 2000);  // the game folder's wins
  writeTrack(dir_ / "CD" / "track_3.wav", 8000, 800, 3000);
  writeTrack(dir_ / "Music" / "track5.wav", 8000, 800, 5000);
  auto tracks = findTrackFiles(files_, dir_.path().string());
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(std::filesystem::path(tracks[2]).filename(), "Track02.wav");
  EXPECT_EQ(std::filesystem::path(tracks[3]).parent_path().filename(), "CD");
  auto cd = makeCd();
  ASSERT_TRUE(cd->open());
  EXPECT_FALSE(cd->open()) << "already open";
  // The count is the highest track number, not the number of files; the gaps at 1 and 4 answer
  // play with 0.
  EXPECT_EQ(cd->trackCount(), 5);
  EXPECT_EQ(cd->play(1), 0u) << "no file for track 1 (the data track)";
  EXPECT_EQ(cd->play(4), 0u);
}

TEST_F(TrackCdTest, PlaysATrackToItsEndAndSaysSoOnce) {
  writeTrack(dir_ / "track02.wav", 22050, 22050 * 2, 16384);  // two seconds at half level
  auto cd = makeCd();
  ASSERT_TRUE(cd->open());
  const uint32_t serial = cd->play(2);
  ASSERT_NE(serial, 0u);
  EXPECT_EQ(cd->playSerial(), serial);
  ASSERT_EQ(output_.source(AudioLine::Cd) != nullptr, true);
  clock_.sleep(50);  // the feeder fills its ring
  output_.pull(AudioLine::Cd, 441);
  // With the 441 frames before it this makes 44100, one second. The level is 16384 / 32768 = 0.5,
  // and a rate of 22050 has to be converted without changing it.
  auto mix = output_.pull(AudioLine::Cd, 441 * 99);  // to 1 s
  EXPECT_NEAR(mix[2000], 0.5f, 1e-4);
  EXPECT_NEAR(mix[2001], 0.5f, 1e-4);
  // Track, minutes and seconds are packed from the lowest byte up, so one second into track 2 is
  // 0x010002.
  auto position = cd->position();
  ASSERT_TRUE(position);
  EXPECT_EQ(*position & 0xFF, 2u);                  // track
  EXPECT_EQ(*position >> 8 & 0xFF, 0u);             // minutes
  EXPECT_NEAR(*position >> 16 & 0xFF, 1.0, 1.0);    // seconds
  EXPECT_TRUE(notified_.empty());
  // One second is left, about 100 pulls; the bounds leave room for the feeder's buffering.
  const int pulls = pullUntilNotified(300);
  EXPECT_GT(pulls, 80);
  EXPECT_LT(pulls, 130);
  ASSERT_EQ(notified_.size(), 1u);
  EXPECT_EQ(notified_[0], serial);
  // A track that has ended stays current until it is stopped, so the first stop still succeeds and
  // the second has nothing to stop.
  EXPECT_TRUE(cd->stop());
  EXPECT_EQ(output_.source(AudioLine::Cd), nullptr);
  EXPECT_EQ(cd->playSerial(), 0u);
  EXPECT_FALSE(cd->stop());
  EXPECT_EQ(cd->position(), std::nullopt);
}

TEST_F(TrackCdTest, AStoppedTrackNeverNotifies) {
  writeTrack(dir_ / "track02.wav", 8000, 8000, 100);
  auto cd = makeCd();
  ASSERT_TRUE(cd->open());
  const uint32_t first = cd->play(2);
  const uint32_t second = cd->play(2);  // a new play supersedes the old one
  EXPECT_NE(first, second);
  EXPECT_TRUE(cd->stop());
  // The track lasts one second, so five would be ample for a late notice from either play.
  clock_.sleep(5000);
  EXPECT_TRUE(notified_.empty());
  cd->close();
  EXPECT_FALSE(cd->stop());
}

}  // namespace
}  // namespace vantor::platform
