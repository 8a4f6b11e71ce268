// Whole games that save, end, start again and load; save directories that
// take every write or cannot be written; picture files, the file-open
// dialog and an open-file letter outside the table.
#include <unistd.h>

#include "archive/picture_writer.h"
#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// The first run finds no save (255), saves inside a page call and ends;
// the second run loads and resumes after the save with result 0, inside
// the page call, which returns through the loaded call stack.
constexpr const char* kResumingGame = R"(
page 1
    LD 1
    ! v40, v0
    ~ call 2, saving
    ! v41, 1
    O
page 2
    O
saving:
    ! v10, 7
    MS 3, "saved"
    QD 1
    ! v11, v0             ; 1 after the save, 0 in the resumed game
    { v11 != 0, resumed
    O                     ; the first run ends here
resumed:
    ! v12, 1
    ~ return 5
)";

TEST(SaveRunTest, AGameSavedInOneRunResumesInTheNext) {
  TempDir work;
  const std::string game = buildGame(work, kResumingGame);
  HeadlessRun first = runHeadless(work, game, {});
  // O is what ends these games, so "command-failed" is the ending asked for and not a fault of the
  // run.
  ASSERT_EQ(first.state["reason"].string, "command-failed") << first.program.err;
  // With v11 at 1 the condition after the save holds and the next line, O, ends the run. In the
  // resumed game v11 is 0, the condition fails and control jumps to resumed.
  EXPECT_EQ(first.state["variables"][11].integer(), 1);
  EXPECT_EQ(first.state["page"].integer(), 2);
  ASSERT_TRUE(fs::exists(fs::path(game) / "ASLEEP.QVK"));

  // The same folder is used again, so LD 1 now finds the save. It does not go on to the next line:
  // play continues after QD 1 in page 2, with the saved variables.
  HeadlessRun second = runHeadless(work, game, {});
  ASSERT_EQ(second.state["reason"].string, "command-failed") << second.program.err;
  const Json& v = second.state["variables"];
  EXPECT_EQ(v[40].integer(), 255);  // as it was when the game was saved
  // Set only after the page call has returned, so it proves that page 1 went on behind the call.
  EXPECT_EQ(v[41].integer(), 1);
  EXPECT_EQ(v[10].integer(), 7);
  EXPECT_EQ(v[11].integer(), 0);
  EXPECT_EQ(v[12].integer(), 1);
  // The second run never executes the MS line itself; the text can only come from the save.
  EXPECT_EQ(second.state["strings"][3].string, "saved");
  // The page call made before the save returned through the loaded call stack.
  EXPECT_EQ(second.state["page"].integer(), 1);
  // The return took the one entry off the stack, and nothing is left over from before the save.
  EXPECT_EQ(second.state["call_stack"].string, "");
}

TEST(SaveRunTest, ASaveDirectoryHoldsTheSavesAndIsMadeWhenMissing) {
  TempDir work;
  const std::string game = buildGame(work, kResumingGame);
  // Neither folder exists yet, so two levels have to be made.
  const fs::path saves = work / "new" / "saves";
  HeadlessRun first = runHeadless(work, game, {"--save-dir", saves.string()});
  ASSERT_EQ(first.state["variables"][11].integer(), 1) << first.program.err;
  EXPECT_TRUE(fs::exists(saves / "ASLEEP.QVK"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "ASLEEP.QVK"));
  HeadlessRun second = runHeadless(work, game, {"--save-dir", saves.string()});
  // v12 is set only on the resumed path, so the load read from the given folder too.
  EXPECT_EQ(second.state["variables"][12].integer(), 1);

  // A plain file where the folder should be cannot hold saves: the start is refused with status 2
  // and the option is named.
  writeFile(work / "plain", "x");
  HeadlessRun refused = runHeadless(work, game, {"--save-dir", (work / "plain").string()});
  EXPECT_EQ(refused.program.status, 2);
  EXPECT_NE(refused.program.err.find("--save-dir"), std::string::npos) << refused.program.err;
}

// A save into a folder the player cannot write reports 255 and leaves the
// old save as it was. As root, permissions do not stop writes: the run is
// made as the unprivileged user "nobody".
TEST(SaveRunTest, AReadOnlySaveDirectoryGives255AndKeepsTheOldFile) {
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "running as root without setpriv to drop it";
  TempDir work;
  // Three writes are tried, and the result of each is copied out of v0 before the next command can
  // replace it: to v11, v12 and v13.
  const std::string game = buildGame(work, R"(
page 1
    ! v10, 7
    QD 1
    ! v11, v0
    MS 1, "DATA.BIN"
    QE 0, "DATA.BIN", v10, 1
    ! v12, v0
    LX 'O', 0, 1, 4
    ! v13, v0
    O
)");
  const fs::path saves = work / "saves";
  fs::create_directories(saves);
  // The old files have to be written before the permissions are taken away, since afterwards an
  // ordinary user could not create them either.
  writeFile(saves / "ASLEEP.QVK", "an old save");
  writeFile(saves / "DATA.BIN", "old data");
  // The unprivileged user owns nothing here and gets through this folder by the bits for others,
  // without which it could reach neither the game nor the saves.
  fs::permissions(work.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Without the write bit on the folder no file in it can be created, renamed or deleted, which
  // also stops a save made by replacing the old file. The read-only bits set on the two files next
  // stop writing in place.
  fs::permissions(saves, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(saves / "ASLEEP.QVK", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(saves / "DATA.BIN", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path out = work / "out";
  fs::create_directories(out);
  // The configuration and the end state need a place that the unprivileged user can write, or
  // there would be nothing to read the results from.
  fs::permissions(out, fs::perms::all);
  std::vector<std::string> args = {"--headless", "--config-dir", (out / "config").string(), "--state-out",
                                   (out / "state.json").string(), "--save-dir", saves.string(), game};
  std::string program = VANTOR_BINARY;
  if (root) {
    // The engine's path becomes an argument of setpriv, in front of the engine's own options. It
    // has to be inserted before `program` is overwritten on the next line.
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const ProgramResult result = runProgram(program, args);
  auto state = parseJson(readFile(out / "state.json"));
  // Given back before the first check that can leave the test early, so that the folder can be
  // emptied whatever the outcome.
  fs::permissions(saves, fs::perms::owner_all);
  ASSERT_TRUE(state.has_value()) << result.err;
  EXPECT_EQ((*state)["variables"][11].integer(), 255);
  EXPECT_EQ((*state)["variables"][12].integer(), 255);
  EXPECT_EQ((*state)["variables"][13].integer(), 255);
  EXPECT_EQ(readFile(saves / "ASLEEP.QVK"), "an old save");
  EXPECT_EQ(readFile(saves / "DATA.BIN"), "old data");
  EXPECT_EQ(std::distance(fs::directory_iterator(saves), fs::directory_iterator()), 2);  // no temporary left
}

// A w × h PM 8-bit picture of one colour, stored at (x, y).
std::vector<uint8_t> flatPm8(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index, archive::Rgb colour) {
  // The mask has one bit for each block of 16 palette entries: index 40 gives 40 / 16 = 2, so bit
  // 2 is set, for entries 32 to 47. An 8-bit index gives at most bit 15, which still fits.
  archive::Pm8Picture picture{x, y, w, h, static_cast<uint16_t>(1u << (index / 16)),
                              std::vector<uint8_t>(static_cast<size_t>(w * h), index), archive::Palette256{}};
  (*picture.palette)[index] = colour;
  return archive::writePm8(picture);
}

TEST(SaveRunTest, PictureFilesDrawMovedByTheirOffset) {
  TempDir work;
  const std::string game = buildGame(work, R"(
page 1
    WW 640, 400, 24
    LC 100, 0, "cg\\red.pm"      ; '\' between folders, found whatever the case
    MS 4, "CG\\GREEN.PM"
    LX 'L', 0, 50, 4
    LC 0, 0, "missing.pm"        ; nothing drawn
    O
)");
  const std::vector<uint8_t> red = flatPm8(10, 20, 8, 4, 40, {255, 0, 0});
  const std::vector<uint8_t> green = flatPm8(10, 20, 8, 4, 41, {0, 255, 0});
  // The names on disk differ in case from those in the script, so a file system that tells case
  // apart finds them only through a search that ignores it.
  fs::create_directories(fs::path(game) / "Cg");
  writeFile(fs::path(game) / "Cg" / "Red.PM", std::string(red.begin(), red.end()));
  writeFile(fs::path(game) / "Cg" / "green.pm", std::string(green.begin(), green.end()));
  HeadlessRun run = runHeadless(work, game, {"--screenshot-out", (work / "shot.png").string()});
  ASSERT_EQ(run.state["reason"].string, "command-failed") << run.program.err;
  testkit::RgbaImage image;
  std::string error;
  ASSERT_TRUE(testkit::readPng((work / "shot.png").string(), image, error)) << error;
  auto at = [&](int x, int y) {
    const uint8_t* p = image.at(x, y);
    // Packed as 0xRRGGBB; the alpha byte is left out.
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  };
  // The stored offset is added to the command's position: 100 + 10 and 0 + 20 give the first
  // corner. With 8 × 4 pixels the opposite corner is (117, 23).
  EXPECT_EQ(at(110, 20), 0xFF0000u);
  EXPECT_EQ(at(117, 23), 0xFF0000u);
  EXPECT_EQ(at(10, 20), 0u);  // not at the stored position
  // The same sum for the file named by string 4: (0, 50) plus (10, 20), and (17, 73) for the far
  // corner.
  EXPECT_EQ(at(10, 70), 0x00FF00u);
  EXPECT_EQ(at(17, 73), 0x00FF00u);
}

TEST(SaveRunTest, TheFileOpenDialogGivesAPathOrCancels) {
  TempDir work;
  const std::string game = buildGame(work, R"(
page 1
    MS 2, "start.txt"
    LX 'G', 2, "ファイルを開く", "*.txt"
    ! v10, v0
    LX 'G', 2, "ファイルを開く", "*.txt"
    ! v11, v0
    LX 'G', 6000, "ファイルを開く", "*.txt"   ; no such string variable
    ! v12, v0
    O
)");
  // Two lines serve three LX commands: the third names a string that does not exist and gives 255
  // without using up an answer, so the game still reaches O.
  HeadlessRun run = runHeadless(work, game, {}, "file /tmp/セーブ.txt\ncancel\n");
  ASSERT_EQ(run.state["reason"].string, "command-failed") << run.program.err;
  EXPECT_EQ(run.state["variables"][10].integer(), 0);
  EXPECT_EQ(run.state["variables"][11].integer(), 255);
  EXPECT_EQ(run.state["variables"][12].integer(), 255);
  // The path from the first dialog replaced "start.txt", and the cancelled second one left it
  // alone.
  EXPECT_EQ(run.state["strings"][2].string, "/tmp/セーブ.txt");
}

TEST(SaveRunTest, AnOpenFileLetterOutsideTheTableShowsAbnormalEnd) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n ! v1, 1\n bytes 4c 58 5a\n ! v1, 2\n O\n");
  HeadlessRun run = runHeadless(work, game, {});
  EXPECT_EQ(run.state["reason"].string, "command-failed");
  // The second assignment never runs: the game stops at the raw bytes with v1 still 1.
  EXPECT_EQ(run.state["variables"][1].integer(), 1);
  ASSERT_EQ(run.state["message_boxes"].array.size(), 1u);
  EXPECT_EQ(run.state["message_boxes"][0]["text"].string, "異常終了");
  EXPECT_EQ(run.state["message_boxes"][0]["caption"].string, "");
}

}  // namespace
}  // namespace vantor::testing
