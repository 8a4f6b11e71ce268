// Whole headless runs of the sound commands: CD tracks played from ripped
// files with their repeats, wave sounds and pairs with their positions, the
// device and format queries, and the line fades.
#include <fstream>

#include "sound/wave_format.h"
#include "testkit/scenario_assembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// The games here end by themselves at O; the limit is there for one that never would. Tests that
// need more options append to a copy.
const std::vector<std::string> kSafety = {"--max-time", "600000"};

// One second at 96 ticks a quarter: a note, then the rest to the end.
const std::vector<uint8_t> kOneSecondSong = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0x90, 0x3C, 0x40,
                                            0x81, 0x40, 0xFF, 0x2F, 0x00};

// A mono 16-bit wave of `ms` milliseconds at 22 050 Hz, all at `level`.
std::vector<uint8_t> waveOf(uint32_t ms, int16_t level) {
  // Whole frames first, then two bytes each, so the size is always even: 10 ms gives 220500 / 1000
  // = 220 frames and 440 bytes. The product is 32 bits wide, which holds for waves up to about 194
  // seconds.
  std::vector<uint8_t> samples(22050 * ms / 1000 * 2);
  for (size_t i = 0; i < samples.size(); i += 2) {
    // Low byte first, as wave data needs it. The high byte goes through an unsigned type so that a
    // negative level is shifted as plain bits: -100 is 0xFF9C and is stored as 9C FF.
    samples[i] = static_cast<uint8_t>(level);
    samples[i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(level) >> 8);
  }
  // The rate of 44100 bytes a second is 22050 frames of 2 bytes and has to change with either of
  // them.
  return sound::writeWave({sound::kWaveFormatPcm, 1, 22050, 44100, 2, 16}, samples);
}

// An output stream does not make folders, so the parents come first. The stream is a temporary and
// closes at the end of its statement, so the file is complete before a run starts.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The game always goes to the same folder under `work`, so a test that needs two games needs two
// work folders. Failure is noted with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string buildSoundGame(const TempDir& work, const std::string& source, const testkit::VolumeEntries& waves) {
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(source);
  files.waves = waves;
  std::string error;
  const std::filesystem::path dir = work / "game";
  EXPECT_TRUE(testkit::writeGame(dir, files, error)) << error;
  return dir.string();
}

// The `count` variables starting at `from`, so one comparison covers a command that fills several
// in a row.
std::vector<int64_t> values(const Json& v, int from, int count) {
  std::vector<int64_t> out;
  for (int i = from; i < from + count; ++i) out.push_back(v[i].integer());
  return out;
}

TEST(SoundRunTest, CdTracksRepeatAsCountedAndStop) {
  TempDir work;
  // Y 3 waits in sixtieths of a second: 90 is 1.5 s, and 120 more make 3.5 s. SS counts from 0 for
  // track 2's predecessor, so SS 2 plays track 3 and SS 1 plays track 2.
  std::string game = buildSoundGame(work, R"(
page 1
    SC v10          ; nothing plays: 999 four times
    SR 0, v14
    SL 3
    SS 2            ; track 3, three times (one second each)
    SC v20
    SR 0, v24
    Y 3, 90         ; 1.5 s: the second play
    SS 2            ; the same track: nothing changes, not the repeat count either
    SC v30
    Y 3, 120        ; 3.5 s: the three plays are over
    SC v40
    SL 2
    SS 9            ; beyond the disc: nothing, and the pending count goes back to forever
    SS 1            ; track 2 then plays until stopped
    Y 3, 300
    SC v50
    SS 0
    SC v60
    O
)",
                                    {});
  writeBytes(std::filesystem::path(game) / "cd" / "track03.wav", waveOf(1000, 1000));
  // Were this 10 ms file taken for track 2, SS 1 would play it in place of the one in the music
  // folder. The accepted names show that case, a subfolder and a missing leading zero do not
  // matter.
  writeBytes(std::filesystem::path(game) / "Track02.ogg.wav", waveOf(10, 0));  // no track name
  writeBytes(std::filesystem::path(game) / "music" / "TRACK_2.wav", waveOf(1000, 2000));
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  const Json& v = run.state["variables"];
  EXPECT_EQ(values(v, 10, 8), (std::vector<int64_t>{999, 999, 999, 999, 0, 0, 0, 0}));
  // The first value from SC is the number given to SS, here 2; the first from SR is the count set
  // by SL.
  EXPECT_EQ(values(v, 20, 8), (std::vector<int64_t>{2, 0, 0, 0, 3, 1, 0, 0}));
  // At 1.5 s a single play would be over, so the track is in its second.
  EXPECT_EQ(v[30].integer(), 2);
  // The second SS 2, at 1.5 s, did not start the count again: three fresh plays would have lasted
  // until 4.5 s.
  EXPECT_EQ(values(v, 40, 4), (std::vector<int64_t>{999, 999, 999, 999}));
  // Five seconds after SS 1 the one-second track still plays. With the 2 from SL it would have
  // ended after two, so the refused SS 9 did drop that count.
  EXPECT_EQ(v[50].integer(), 1);
  EXPECT_EQ(v[51].integer(), 0);
  EXPECT_EQ(values(v, 60, 4), (std::vector<int64_t>{999, 999, 999, 999}));
}

TEST(SoundRunTest, WithoutTrackFilesThereIsNoDisc) {
  TempDir work;
  std::string game = buildSoundGame(work, R"(
page 1
    SL 1
    SS 2
    SC v10
    SR 0, v14
    O
)",
                                    {});
  HeadlessRun run = runHeadless(work, game, kSafety);
  const Json& v = run.state["variables"];
  // The same values as an idle drive gives; neither the count from SL nor the play request leaves
  // a trace.
  EXPECT_EQ(values(v, 10, 8), (std::vector<int64_t>{999, 999, 999, 999, 0, 0, 0, 0}));
}

TEST(SoundRunTest, WavesTheirPositionsAndTheDevice) {
  TempDir work;
  std::string game = buildSoundGame(work, R"(
page 1
    SM 1
    SP 1, 1         ; one second, once
    SU v10, v11
    Y 3, 30         ; half a second
    SU v12, v13
    Y 3, 60         ; past its end
    SU v14, v15
    SQ 2, 3, 0      ; a pair, looping
    Y 3, 120
    SU v16, v17
    ST 0
    SU v18, v19
    SP 4, 1         ; no such entry
    SU v20, v21
    SO v30
    SW v40, 2, 44, 16
    SW v41, 1, 48, 8
    SW v42, 1, 22, 8
    SD 1, 2
    SF 1, 3
    SV 1, 2
    SV 5, v43
    SV 7
    SX 3, 2, v50    ; no fade runs on the wave line
    SX 3, 4, v51    ; its percentage
    SX 9, 2, v52    ; no such line
    SX 9, 4, v53
    SX 1, 1, 50, 50, 1
    SX 1, 3
    SX 1, 7
    O
)",
                                    {{1, waveOf(1000, 3000)}, {2, waveOf(300, 100)}, {3, waveOf(500, -100)}});
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  const Json& v = run.state["variables"];
  EXPECT_EQ(values(v, 10, 2), (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(v[12].integer(), 1);
  // Positions are in hundredths of a second: 30 sixtieths are half a second, so 50, give or take
  // one.
  EXPECT_NEAR(v[13].integer(), 50, 1);
  EXPECT_EQ(values(v, 14, 2), (std::vector<int64_t>{0, 0})) << "ended by itself";
  EXPECT_EQ(v[16].integer(), 1);
  // The pair lasts 300 + 500 = 800 ms, yet after two seconds the position is 200: it counts the
  // whole time played and does not go back to 0 with each loop.
  EXPECT_NEAR(v[17].integer(), 200, 1);
  // The first two values follow ST 0, the other two the SP of an entry that does not exist, which
  // starts nothing.
  EXPECT_EQ(values(v, 18, 4), (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_EQ(values(v, 30, 6), (std::vector<int64_t>{2, 3, 0, 0, 0, 0}));
  EXPECT_EQ(values(v, 40, 3), (std::vector<int64_t>{2, 1, 2}));
  EXPECT_EQ(values(v, 50, 4), (std::vector<int64_t>{1, 100, 0, 4}));
}

TEST(SoundRunTest, LineFadesMoveThePercentagesAndStopTheSound) {
  TempDir work;
  testkit::GameFiles files;
  files.pages = testkit::assembleOrThrow(R"(
page 1
    SG 4, 0
    SG 1, 1                 ; the music, forever
    SX 2, 1, 1000, 0, 1     ; the MIDI line to 0 over a second, then stop the music
    Y 3, 30
    SX 2, 4, v10            ; about half way
    SX 2, 2, v11            ; still fading
    SG 2, v12               ; the music plays
    Y 3, 60
    SX 2, 2, v13            ; done
    SX 2, 4, v14
    SG 2, v15               ; no music answers: it was stopped
    SX 3, 1, 0, 356, 0      ; the target's low 8 bits: 100
    SX 3, 4, v16
    SX 3, 1, 0, 101, 0      ; refused: nothing changes
    SX 3, 4, v17
    SP 1, 0                 ; a wave, until stopped
    SX 0, 1, 16000, 30, 1   ; a long fade of the main line, stopping every sound
    Y 3, 6
    SX 0, 3                 ; ends it at once: 30 %, and the wave stops
    SX 0, 4, v18
    SU v19, v20
    SX 9, 4, v21            ; no such line: the sub-command byte
    SX 9, 2, v22
    O
)");
  files.midis = {{1, kOneSecondSong}};
  files.waves = {{1, waveOf(1000, 1000)}};
  std::string error;
  // Written once and played in both variants, so any difference would come from the variant alone.
  ASSERT_TRUE(testkit::writeGame(work / "game", files, error)) << error;
  // Without mixer access (3.14a) the fades move and stop all the same.
  for (const char* variant : {"3.14", "3.14a"}) {
    SCOPED_TRACE(variant);
    std::vector<std::string> options = kSafety;
    options.insert(options.end(), {"--variant", variant});
    HeadlessRun run = runHeadless(work, (work / "game").string(), options);
    ASSERT_EQ(run.program.status, 0) << run.program.err;
    EXPECT_EQ(run.state["reason"].string, "command-failed");
    const Json& v = run.state["variables"];
    // Half a second into a fade from 100 to 0 over 1000 ms.
    EXPECT_NEAR(v[10].integer(), 50, 2);
    // 0 means a fade is under way, and the 1 expected in v13 that it is over.
    EXPECT_EQ(v[11].integer(), 0);
    EXPECT_GT(v[12].integer(), 30) << "the music plays";
    EXPECT_LT(v[12].integer(), 60);
    // The music was started to play forever, so its silence in v15 comes from the fade's last
    // argument, 1, which stops the sound at the end.
    EXPECT_EQ(values(v, 13, 3), (std::vector<int64_t>{1, 0, 39321}));
    // 356 is 256 + 100, so its low 8 bits are 100 and accepted; 101 is above the range and leaves
    // the 100 in place.
    EXPECT_EQ(values(v, 16, 2), (std::vector<int64_t>{100, 100}));
    // After a tenth of a second of a 16-second fade the line would still be near 100, so the 30
    // comes from SX 0, 3 jumping to the target. The wave, started without an end, is stopped by
    // the same step.
    EXPECT_EQ(values(v, 18, 3), (std::vector<int64_t>{30, 0, 0}));
    EXPECT_EQ(values(v, 21, 2), (std::vector<int64_t>{4, 0}));
  }
}

// The volume window opens from the menu (and from the command line), once
// at a time, without a sound device and in both variants; the game goes on
// while it is open.
TEST(SoundRunTest, TheVolumeWindowOpensBesideTheGame) {
  TempDir work;
  std::string game = buildSoundGame(work, R"(
page 1
    SX 3, 1, 500, 0, 0
    Y 3, 60
    SX 3, 4, v10
    O
)", {});
  struct Case {
    const char* variant;
    bool atStart;
    const char* script;
    bool refused;  // a second opening is refused
  };
  // A refusal needs a window that is already open: from the first menu line in the first case,
  // from the switch in the second. The third never asks twice.
  const Case cases[] = {
      {"3.14", false, "menu 40009\nwait 100\nmenu 40009\n", true},
      {"3.14", true, "menu 40009\n", true},
      // The menu item is greyed there; the switch opens it all the same.
      {"3.14a", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + (c.atStart ? " --volume-window" : ""));
    std::vector<std::string> options = kSafety;
    options.insert(options.end(), {"--variant", c.variant});
    if (c.atStart) options.push_back("--volume-window");
    HeadlessRun run = runHeadless(work, game, options, c.script);
    ASSERT_EQ(run.program.status, 0) << run.program.err;
    EXPECT_EQ(run.state["reason"].string, "command-failed");
    // The fade takes 500 ms and the game waits a second, so 0 is reached only if time goes on in
    // the game beside the open window.
    EXPECT_EQ(run.state["variables"][10].integer(), 0) << "the fade ran on";
    const std::string& err = run.program.err;
    const size_t opened = err.find("[volume window] opened");
    // The next search starts at `opened + 1`, which would wrap round to 0 if nothing had been
    // found, so the test has to stop here in that case.
    ASSERT_NE(opened, std::string::npos) << err;
    EXPECT_EQ(err.find("[volume window] opened", opened + 1), std::string::npos) << "opened once: " << err;
    // Checked both ways: the message has to appear in the refused cases and be absent in the
    // other.
    EXPECT_EQ(err.find("[volume window] not opened") != std::string::npos, c.refused) << err;
    EXPECT_NE(err.find("[volume window] closed"), std::string::npos) << err;
  }
}

TEST(SoundRunTest, SfTakesOnlyZeroOrOne) {
  TempDir work;
  std::string game = buildSoundGame(work, R"(
page 1
    SF 0, 1
    ! v1, 7
    SF 2, 1
    ! v2, 7
    O
)",
                                    {});
  HeadlessRun run = runHeadless(work, game, kSafety);
  // The refused SF and the final O end a run with the same reason, so the variables tell which it
  // was: v1 is set after the accepted SF, while v2 stays 0 because the game never gets past SF 2.
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  EXPECT_EQ(run.state["variables"][1].integer(), 7);
  EXPECT_EQ(run.state["variables"][2].integer(), 0);
}

}  // namespace
}  // namespace vantor::testing
