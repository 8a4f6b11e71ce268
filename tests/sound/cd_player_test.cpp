/*
 * Drives the CD player against a fake disc, without a device or waiting: a test ends a play by
 * handing its serial number to onPlayEnded. The player then starts the track again under a new
 * serial or, when no repeats are left, counts as not playing. The serial ties an end to its play,
 * so a late end cannot disturb a newer track.
 */
#include "sound/cd_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor::sound {
namespace {

// A disc of `tracks` tracks whose plays the test ends by hand.
class FakeCd final : public platform::CdAudio {
 public:
  explicit FakeCd(int tracks) : tracks_(tracks) {}
  bool open() override { return tracks_ > 0; }
  void close() override { closed = true; }
  int trackCount() override { return tracks_; }
  uint32_t play(int track) override {
    if (track < 1 || track > tracks_) return 0;
    plays.push_back(track);
    // Serials start at 1 and go on rising across a stop, which leaves 0 to mean that nothing plays
    // or that a play was refused.
    serial_ = ++next_;
    return serial_;
  }
  uint32_t playSerial() override { return serial_; }
  bool stop() override {
    ++stops;
    serial_ = 0;
    return true;
  }
  std::optional<uint32_t> position() override {
    if (serial_ == 0) return std::nullopt;
    return static_cast<uint32_t>(plays.back()) | 2u << 8 | 3u << 16 | 4u << 24;
  }

  std::vector<int> plays;
  int stops = 0;
  bool closed = false;

 private:
  int tracks_;
  uint32_t next_ = 0;
  uint32_t serial_ = 0;
};

TEST(CdPlayer, RepeatsAreCountedAtEachEnd) {
  FakeCd disc(5);
  CdPlayer cd(disc);
  ASSERT_TRUE(cd.openCd());
  EXPECT_FALSE(cd.openCd());
  EXPECT_EQ(cd.trackCount(), 5);
  ASSERT_TRUE(cd.playCdTrack(3, 3));
  EXPECT_TRUE(cd.playCdTrack(3, 1)) << "already playing";
  EXPECT_EQ(cd.remainingPlays(), 3) << "the repeat count is not changed";
  // The count includes the first play: the ends take it from 3 to 2, 1 and 0, and the first two
  // start track 3 again, giving three plays.
  cd.onPlayEnded(disc.playSerial());
  cd.onPlayEnded(disc.playSerial());
  EXPECT_TRUE(cd.isPlaying());
  cd.onPlayEnded(disc.playSerial());
  EXPECT_FALSE(cd.isPlaying());
  EXPECT_EQ(disc.plays, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(cd.currentTrack(), -1);
  EXPECT_EQ(cd.cdPosition(), -1);
}

TEST(CdPlayer, ForeverRepeatsAndStaleNotifications) {
  FakeCd disc(5);
  CdPlayer cd(disc);
  ASSERT_TRUE(cd.openCd());
  ASSERT_TRUE(cd.playCdTrack(2, kRepeatForever));
  const uint32_t first = disc.playSerial();
  for (int i = 0; i < 10; ++i) cd.onPlayEnded(disc.playSerial());
  EXPECT_EQ(disc.plays.size(), 11u);
  ASSERT_TRUE(cd.playCdTrack(4, 1));
  // This is serial 1, while track 4 runs under serial 12.
  cd.onPlayEnded(first);  // an end of the earlier track arriving late
  EXPECT_TRUE(cd.isPlaying());
  EXPECT_EQ(cd.cdPosition(), 4 | 2 << 8 | 3 << 16 | 4 << 24);
  EXPECT_TRUE(cd.stopCd());
  EXPECT_FALSE(cd.stopCd());
  cd.onPlayEnded(disc.playSerial());
  // Eleven plays of track 2 and one of track 4: an end reported after the stop starts nothing.
  EXPECT_EQ(disc.plays.size(), 12u);
}

TEST(CdPlayer, RefusesWhatTheDiscCannotPlay) {
  FakeCd disc(3);
  CdPlayer cd(disc);
  EXPECT_FALSE(cd.playCdTrack(1, 1)) << "not open";
  ASSERT_TRUE(cd.openCd());
  EXPECT_FALSE(cd.playCdTrack(4, 1));
  EXPECT_FALSE(cd.playCdTrack(-1, 1));
  EXPECT_FALSE(cd.playCdTrack(2, 0));
  EXPECT_FALSE(cd.playCdTrack(2, -2));
  // The fake would record track 2 whatever the repeat count, so the empty list shows that counts 0
  // and -2 are refused before the disc is asked.
  EXPECT_TRUE(disc.plays.empty());
  cd.closeCd();
  EXPECT_TRUE(disc.closed);
  EXPECT_FALSE(cd.isOpen());

  FakeCd none(0);
  CdPlayer noDisc(none);
  EXPECT_FALSE(noDisc.openCd());
  EXPECT_FALSE(noDisc.playCdTrack(1, 1));
  EXPECT_EQ(noDisc.cdPosition(), -1);
}

}  // namespace
}  // namespace vantor::sound
