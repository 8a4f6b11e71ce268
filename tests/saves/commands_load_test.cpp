// The data files and entries the game reads and writes, the scenario's
// open files, archive staging, and where files go with a save directory.
#include "tests/saves/save_game_fixture.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// v0 holds a command's result, 0 for success here and 255 for failure. The next command overwrites
// it, so the script copies it to v50 and up each time.
TEST(LoadCommandsTest, DataFilesOfVariablesAndStrings) {
  SaveGame g;
  DecoderFixture& f = g.f;
  fs::create_directories(g.game());
  // Four variables are asked for but five bytes are there: v10 and v11 take two each, low byte
  // first, v12 gets the 3, and v13 stays 0. A short file still counts as success.
  writeBytes(g.game() / "TABLE.DAT", {1, 0, 2, 0, 3});
  writeBytes(g.game() / "OLD.DAT", std::vector<uint8_t>(10, 0xEE));
  g.runBody(R"(
    LE 0, "table.dat", v10, 4       ; found whatever its case; the odd byte is v12's low byte
    ! v50, v0
    ! v20, 0x2141
    ! v21, 0x0043
    QE 0, "OLD.DAT", v20, 2         ; written from the start, the rest kept
    ! v51, v0
    MS 5, "ab"
    MS 6, ""
    MS 7, "cde"
    QE 1, "NAMES.DAT", 5, 3
    ! v52, v0
    MS 5, "x"
    MS 6, "x"
    MS 7, "x"
    MS 8, "x"
    LE 1, "NAMES.DAT", 5, 4         ; past the file's end: empty
    ! v53, v0
    LE 0, "MISSING.DAT", v30, 1
    ! v54, v0
    LE 1, "NAMES.DAT", 6000, 1      ; no such string variable
    ! v55, v0)");
  EXPECT_EQ(f.var(50), 0);
  EXPECT_EQ(f.var(10), 1);
  EXPECT_EQ(f.var(11), 2);
  EXPECT_EQ(f.var(12), 3);
  EXPECT_EQ(f.var(13), 0);
  EXPECT_EQ(f.var(51), 0);
  // Two variables make four bytes, 0x2141 as 41 21 and 0x0043 as 43 00. The other six bytes show
  // that the file isn't cut to the length written.
  EXPECT_EQ(fileBytes(g.game() / "OLD.DAT"),
            (std::vector<uint8_t>{0x41, 0x21, 0x43, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(f.var(52), 0);
  // Strings are stored one after another, each ended by a zero byte: 3 + 1 + 4 = 8 bytes. The
  // script sets them to "x" before loading, so the values below must come from the file.
  EXPECT_EQ(fileBytes(g.game() / "NAMES.DAT"), (std::vector<uint8_t>{'a', 'b', 0, 0, 'c', 'd', 'e', 0}));
  EXPECT_EQ(f.var(53), 0);
  const auto& s = f.reader().strings();
  EXPECT_EQ(s[5], "ab");
  EXPECT_EQ(s[6], "");
  EXPECT_EQ(s[7], "cde");
  EXPECT_EQ(s[8], "");
  EXPECT_EQ(f.var(54), 255);
  EXPECT_EQ(f.var(30), 0);
  EXPECT_EQ(f.var(55), 255);
}

// The result is what v0 holds after the open; after is the file's content once the script has
// ended, checked only if the file exists.
struct OpenCase {
  const char* name;
  int mode;
  bool exists;      // the file is there before
  uint16_t result;  // of 'LXO'
  std::vector<uint8_t> after;
};

// Mode 1 wants a new name, 2 creates or empties, 3 wants an existing file, and 4 takes either and
// keeps what is there.
TEST(LoadCommandsTest, OpenFileModes) {
  const OpenCase cases[] = {
      {"1 on an existing file", 1, true, 255, {9, 9, 9}},
      {"1 on a new name", 1, false, 0, {}},
      {"2 empties an existing file", 2, true, 0, {}},
      {"3 on a missing file", 3, false, 255, {}},
      {"3 keeps an existing file", 3, true, 0, {9, 9, 9}},
      {"4 creates a missing file", 4, false, 0, {}},
      {"4 keeps an existing file", 4, true, 0, {9, 9, 9}},
      {"0 is no mode", 0, true, 255, {9, 9, 9}},
      {"5 is no mode", 5, true, 255, {9, 9, 9}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGame g;
    fs::create_directories(g.game());
    if (c.exists) writeBytes(g.game() / "FILE.BIN", {9, 9, 9});
    g.runBody("MS 1, \"file.bin\"\n LX 'O', 3, 1, " + std::to_string(c.mode));
    EXPECT_EQ(g.f.var(0), c.result);
    // An existing file is found under its own spelling although the script asks for "file.bin"; a
    // new one gets the script's spelling.
    fs::path file = c.exists ? g.game() / "FILE.BIN" : g.game() / "file.bin";
    // A refused open must not leave an empty file behind.
    EXPECT_EQ(fs::exists(file), c.exists || c.result == 0);
    if (fs::exists(file)) { EXPECT_EQ(fileBytes(file), c.after); }
  }
}

TEST(LoadCommandsTest, OpenFilesReadWriteSeekAndSize) {
  SaveGame g;
  DecoderFixture& f = g.f;
  // Handle 15 works and 16 is ignored. Reads and writes count bytes, not variables, and a bad or
  // closed handle doesn't stop the script: v41 reaching 7 shows that it went on.
  g.runBody(R"(
    MS 1, "rw.bin"
    LX 'O', 15, 1, 2
    ! v10, 0x0201
    ! v11, 0x0403
    ! v12, 0x0605
    LX 'W', 15, v10, 5              ; five bytes: v12's high byte stays out
    LX 'S', 15, v20, v21
    LX 'P', 15, 0, 1
    ! v30, 0x3FFF
    ! v31, 0x3FFF
    LX 'R', 15, v30, 3              ; an odd count sets the low byte of the last variable
    LX 'R', 16, v40, 2              ; no such handle: nothing
    LX 'S', 2, v41, v42             ; not open: size 0
    ! v41, v41 + 7
    LX 'C', 15
    LX 'R', 15, v43, 2
    MS 2, "missing.bin"
    LX 'O', 15, 2, 3
    ! v50, v0)");
  EXPECT_EQ(fileBytes(g.game() / "rw.bin"), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(f.var(20), 0);
  EXPECT_EQ(f.var(21), 5);
  // From position 1 the three bytes are 2, 3 and 4. The first two fill v30 as 0x0302; the last
  // replaces the low byte of v31 and leaves its 0x3F.
  EXPECT_EQ(f.var(30), 0x0302);
  EXPECT_EQ(f.var(31), 0x3F04);
  EXPECT_EQ(f.var(40), 0);
  EXPECT_EQ(f.var(41), 7);
  EXPECT_EQ(f.var(42), 0);
  EXPECT_EQ(f.var(43), 0);
  EXPECT_EQ(f.var(50), 255);
}

// Unlike a failed open, which reports 255 and goes on, an unknown letter ends the run, so the
// second assignment to v1 is never reached.
TEST(LoadCommandsTest, AnOpenFileLetterOutsideTheTableFails) {
  SaveGame g;
  g.runBody(" ! v1, 1\n bytes 4c 58 5a\n ! v1, 2");
  EXPECT_EQ(g.f.var(1), 1);
  EXPECT_EQ(g.f.runControl().reason(), host::EndReason::CommandFailed);
}

// v0 starts at 9 so that the 0 in v1 must come from the command. A failed command ends the script,
// which is why the bad number 4 needs a game of its own.
TEST(LoadCommandsTest, StagingNamesOneOfFiveSets) {
  SaveGame g;
  g.runBody(" ! v0, 9\n LH 'D', 3, 1\n ! v1, v0\n LH 'S', 3, 1\n ! v2, v0\n LH 'X', 3, 1\n ! v3, 1");
  EXPECT_EQ(g.f.var(1), 0);
  EXPECT_EQ(g.f.var(2), 0);
  EXPECT_EQ(g.f.var(3), 0);  // 'X' is no set: the command failed
  SaveGame h;
  h.runBody(" LH 'D', 4, 1\n ! v3, 1");
  EXPECT_EQ(h.f.var(3), 0);
}

// With a save directory every file the game writes goes there; reads look
// there first, then in the game's folder, whose files stay as they were.
TEST(LoadCommandsTest, TheSaveDirectoryTakesEveryWrite) {
  SaveGame g;
  DecoderFixture& f = g.f;
  const fs::path saves = g.scratch_.path() / "saves";
  fs::create_directories(saves);
  fs::create_directories(g.game() / "Data");
  writeBytes(g.game() / "Data" / "SHIPPED.DAT", {7, 0});
  writeBytes(g.game() / "OPEN.BIN", {1, 2});
  // This has to be set before the script runs, since it decides where the script's files go.
  f.decoder().saves().setSaveDirectory(saves.string());
  g.runBody(R"(
    LE 0, "data\\shipped.dat", v10, 1    ; from the game's folder, '\' between folders
    ! v20, 8
    QE 0, "mine.dat", v20, 1
    LE 0, "MINE.DAT", v11, 1            ; the file the game wrote
    QD 1
    ! v21, v0
    MS 1, "open.bin"
    LX 'O', 0, 1, 3                     ; copied into the save directory, then opened
    ! v22, v0
    ! v23, 0x0909
    LX 'W', 0, v23, 1
    LX 'C', 0)");
  EXPECT_EQ(f.var(10), 7);
  EXPECT_EQ(f.var(11), 8);
  EXPECT_EQ(f.var(21), 1);
  // Mode 3 needs an existing file, and this one is only in the game's folder, so success depends
  // on the copy being made before the open.
  EXPECT_EQ(f.var(22), 0);
  EXPECT_TRUE(fs::exists(saves / "mine.dat"));
  // QD writes a whole save, and its slot file follows the same rule as the script's own files.
  EXPECT_TRUE(fs::exists(saves / "ASLEEP.QVK"));
  // One byte, the low 9 of v23, replaces the first of the copied 1, 2; the 2 shows that the
  // content was carried over.
  EXPECT_EQ(fileBytes(saves / "open.bin"), (std::vector<uint8_t>{9, 2}));
  EXPECT_EQ(fileBytes(g.game() / "OPEN.BIN"), (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(fs::exists(g.game() / "mine.dat"));
  EXPECT_FALSE(fs::exists(g.game() / "ASLEEP.QVK"));
}

}  // namespace
}  // namespace vantor::testing
