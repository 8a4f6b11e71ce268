// Whole headless runs of the music commands 'SG' and 'SI': the song's
// position, pause and loop count in engine time.
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// One second at 96 ticks a quarter: a note, then the rest to the end.
const std::vector<uint8_t> kOneSecondSong = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0x90, 0x3C, 0x40,
                                            0x81, 0x40, 0xFF, 0x2F, 0x00};

// Assembles the source and runs it with two music entries: 1 is the one-second song, 2 is plain
// text without a MIDI header. A failed write is only recorded, as ASSERT needs a function that
// returns void.
HeadlessRun runGame(TempDir& work, const std::string& source) {
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(source, "music.vsa");
  files.midis = {{1, kOneSecondSong}, {2, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'}}};
  std::string error;
  EXPECT_TRUE(testkit::writeGame(work / "game", files, error)) << error;
  return runHeadless(work, (work / "game").string(), {"--max-time", "600000"});
}

// The page stores each answer in a variable of its own, so the checks below read as a timeline of
// the run.
TEST(MusicRunTest, PositionPauseAndLoopCount) {
  TempDir work;
  HeadlessRun run = runGame(work, R"(
page 1
    SI 0
    ! v1, v0            ; MIDI available
    SI 2
    ! v2, v0
    SG 2, v3            ; no music
    SG 4, 2             ; the next song plays twice
    SG 1, 1
    Y 3, 30             ; half a second
    SG 2, v4
    SG 3, 0             ; pause
    Y 3, 60
    SG 2, v5            ; held
    SG 3, 1             ; resume
    Y 3, 60
    SG 2, v6            ; into the second loop: counted from its start
    Y 3, 90
    SG 2, v7            ; both loops played: the worker has ended
    SG 4, 0             ; forever
    SG 1, 1
    bytes 53 47 09 45 7f   ; SG 9, 5: another selector, read and nothing done
    Y 3, 240
    SG 2, v8            ; still playing after four seconds
    SG 0, 0
    SG 2, v9
    ! v0, 7
    SI 3                ; nothing written
    ! v10, v0
    O
)");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 1);
  EXPECT_EQ(v[2].integer(), 1);
  // What SG 2 answers when nothing plays; v7 and v9 expect it again after the song's end and after
  // the stop.
  EXPECT_EQ(v[3].integer(), 39321);
  EXPECT_GE(v[4].integer(), 40);  // the reset before the song takes ~60 ms
  EXPECT_LE(v[4].integer(), 50);
  // Equal, not just close: a second passes during the pause and the position must not move.
  EXPECT_EQ(v[5].integer(), v[4].integer());
  // About 440 ms were played before the pause and 1000 ms after it. Less one full loop of a
  // second, that is 440 ms again, hence the same bounds as for v4.
  EXPECT_GE(v[6].integer(), 40);
  EXPECT_LE(v[6].integer(), 50);
  EXPECT_EQ(v[7].integer(), 39321);
  // Four seconds into a song that repeats forever, the answer is still a position and not 39321.
  EXPECT_LT(v[8].integer(), 100);
  EXPECT_EQ(v[9].integer(), 39321);
  // v0 was set to 7 just before SI 3, so any result written by it would show.
  EXPECT_EQ(v[10].integer(), 7);
}

// Entry 2 must leave the same answer as no music at all. The page has no O: the cut SG at its end
// is what stops the run, and v1 proves that the commands before it were carried out.
TEST(MusicRunTest, AnEntryThatIsNoSongEndsAtOnceAndASelectorMayNotBeCut) {
  TempDir work;
  HeadlessRun run = runGame(work, R"(
page 1
    SG 1, 2
    Y 3, 6
    SG 2, v1            ; refused at conversion: nothing answers
    bytes 53 47         ; SG with its selector past the page end
)");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_EQ(run.state["variables"][1].integer(), 39321);
}

}  // namespace
}  // namespace vantor::testing
