// Whole headless runs of the 'V' family: the map's cells through the
// commands, drawing the map with a sprite walking over it, the waits of
// 'VA' 0 and the forms that fail.
#include <cstdio>

#include "testkit/scenario_assembler.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Limits each run in this file, so that a sprite wait which fails to end cannot hang the test.
const std::vector<std::string> kSafety = {"--max-time", "600000"};

// The page works on a map of two layers of 5 by 4 cells and copies each result from v0 to its own
// variable, because the next VG overwrites v0. All checks are then made on the end state of this
// single run.
TEST(TilesRunTest, CellsPlanesAndFillsThroughTheCommands) {
  TempDir work;
  std::string game = buildGame(work, R"(
page 1
    VG 0, 1, 0, 0
    ! v1, v0                    ; no map yet
    VC 2, 0, 0, 5, 4, 8, 8
    VS 0, 2, 1, 1, 300          ; an 8-bit plane keeps the low byte
    VG 0, 2, 1, 1
    ! v2, v0
    VG 0, 1, 5, 0
    ! v3, v0                    ; beyond the map
    VG 2, 1, 0, 0
    ! v4, v0                    ; no such layer
    VB 0, 1, 9, 1, 2, 1, 7      ; x beyond the map fills from column 0
    VG 0, 1, 0, 1
    ! v5, v0
    VG 0, 1, 1, 1
    ! v6, v0
    VG 0, 1, 2, 1
    ! v7, v0
    VS 1, 1, 0, 0, 1            ; a column 1, 2, 3, 4 copied one row down
    VS 1, 1, 0, 1, 2
    VS 1, 1, 0, 2, 3
    VS 1, 1, 0, 3, 4
    VT 1, 1, 0, 0, 1, 3, 1, 1, 0, 1
    VG 1, 1, 0, 0
    ! v8, v0
    VG 1, 1, 0, 1
    ! v9, v0
    VG 1, 1, 0, 2
    ! v10, v0
    VG 1, 1, 0, 3
    ! v11, v0
    VH 0, 2, 2, 1, 1, 0         ; budget 0: only the start
    VW 0, 4, v20                ; v20..v39
    ! v50, 1
    ! v51, 2
    ! v52, 259
    ! v53, 16383 * 4 + 3
    VR 1, 2, v50                ; twenty variables into an 8-bit plane
    VW 1, 2, v60                ; and back: v60..v79
    VW 0, 4, v1000[16130 * 4 + 10] ; v65530: cut at the page's end, never wrapping to v0
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.state["reason"].string, "command-failed") << run.program.err;
  const Json& v = run.state["variables"];
  // Failed reads give 65535. The 8-bit plane keeps 300 as 300 - 256 = 44, 259 as 3 and 65535 as
  // 255. VT copies rows 0 to 2 onto rows 1 to 3, which overlap: 1, 1, 2, 3 shows that the source
  // was not overwritten while being read, which would give 1, 1, 1, 1. The last block starts at
  // 1000 + 16130 * 4 + 10 = v65530, and its seventh cell still lands in v65536.
  const std::vector<std::pair<int, int>> expected = {
      {1, 65535}, {2, 44}, {3, 65535}, {4, 65535}, {5, 7},  {6, 7},   {7, 0},
      {8, 1},     {9, 1},  {10, 2},    {11, 3},    {60, 1}, {61, 2},  {62, 3},
      {63, 255},  {64, 0}, {79, 0},    {65530, 255}, {65536, 255},
  };
  for (const auto& [n, value] : expected) EXPECT_EQ(v[n].integer(), value) << "v" << n;
  // VW writes the cells row by row, five to a row. The start at column 2, row 2 is cell 12, so v32
  // holds 0, and the cells that a budget of 0 cannot reach hold 255.
  for (int cell = 0; cell < 20; ++cell) EXPECT_EQ(v[20 + cell].integer(), cell == 2 * 5 + 2 ? 0 : 255) << cell;
}

// Tiles of colour 12 and 13 and a sprite frame of colour 14 lie below the
// map; the map of 4 × 2 cells of 8 × 8 pixels stands at (16, 16).
constexpr const char* kMapAndSprite = R"(
page 1
    CF 200, 300, 8, 8, 12
    CF 208, 300, 8, 8, 13
    CF 300, 300, 8, 8, 14
    VC 1, 16, 16, 4, 2, 8, 8
    VP 0, 200, 300, 2, 1, 255
    VV 0, 1
)";

// The page samples single pixels with PT between the steps, and the colours tell what is on top: 0
// for nothing drawn, 12 and 13 for the two tiles, 14 for the sprite. The map has to be drawn
// before the sprite starts, since the later checks expect it back where the sprite has been.
TEST(TilesRunTest, TheMapDrawsWhatChangedAndASpriteWalksOverIt) {
  TempDir work;
  std::string game = buildGame(work, std::string(kMapAndSprite) + R"(
    VF
    PT 0, v1, 16, 16            ; nothing changed since 'VC': nothing drawn
    VX 3, 0, 0, 0
    VF
    PT 0, v2, 16, 16            ; forced: every cell
    VS 0, 1, 3, 1, 1
    VF
    PT 0, v3, 40, 24
    VA 3, 300, 8, 8             ; sprite 300 is sprite 255
    VA 4, 255, 1, 5             ; a frame every 50 ms
    VA 5, 255, 300, 300
    VA 6, 255, 320, 300
    VA 1, 255, 16, 16
    VA 2, 255, 48, 16
    VA 0, 255, 2, 4             ; four steps, waiting for the end
    VA 11, 255, v5, v6
    VA 10, 300, v7, v8
    PT 0, v9, 40, 16            ; the sprite
    PT 0, v10, 16, 16           ; the map where it started
    VA 0, 255, 0, 0             ; stopped, the map put back under it
    PT 0, v11, 40, 16
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety);
  ASSERT_EQ(run.state["reason"].string, "command-failed") << run.program.err;
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 0);
  EXPECT_EQ(v[2].integer(), 12);
  // Cell (3, 1) was set to tile 1. Its corner is at x = 16 + 3 * 8 = 40 and y = 16 + 1 * 8 = 24,
  // the pixel that PT reads.
  EXPECT_EQ(v[3].integer(), 13);
  // Four steps end one interpolation short of x = 48.
  EXPECT_EQ(v[5].integer(), 40);
  // The way is 32 pixels in four steps of 8, so the sprite stands at x = 16, 24, 32 and 40 while y
  // stays the same.
  EXPECT_EQ(v[6].integer(), 16);
  EXPECT_EQ(v[7].integer(), 0);
  // VA 10 asks for sprite 300 and gets the four steps that sprite 255 took, so the number is
  // limited when reading too.
  EXPECT_EQ(v[8].integer(), 4);
  EXPECT_EQ(v[9].integer(), 14);
  EXPECT_EQ(v[10].integer(), 12);
  // Stopping the sprite takes it off the screen: the pixel that was 14 shows tile 0 of cell (3, 0)
  // again.
  EXPECT_EQ(v[11].integer(), 12);
  // Steps at 0, 50, 100 and 150 ms of the sprite thread.
  EXPECT_GE(run.state["time_ms"].integer(), 150);
  EXPECT_LT(run.state["time_ms"].integer(), 400);
}

// The walk of 100 pixels takes 100 steps of 50 ms, one pixel each, so the position can be checked
// against the step count wherever the key stops it.
TEST(TilesRunTest, AKeyEndsTheWaitOfMode3WithTheSpriteWhereItIs) {
  TempDir work;
  std::string game = buildGame(work, std::string(kMapAndSprite) + R"(
    VX 3, 0, 0, 0
    VF
    VA 3, 7, 8, 8
    VA 4, 7, 1, 5
    VA 5, 7, 300, 300
    VA 6, 7, 320, 300
    VA 1, 7, 16, 16
    VA 2, 7, 116, 16
    VA 0, 7, 3, 100             ; five seconds, but a key ends it
    VA 10, 7, v1, v2
    VA 11, 7, v3, v4
    PT 0, v5, v3, v4            ; its current frame stays drawn
    O
)");
  HeadlessRun run = runHeadless(work, game, kSafety, "wait 300\npress Enter\n");
  ASSERT_EQ(run.state["reason"].string, "command-failed") << run.program.err;
  const Json& v = run.state["variables"];
  EXPECT_EQ(v[1].integer(), 0);
  // At 50 ms a step, the key at 300 ms comes around step 6. The range leaves room for timing but
  // stays far below the full 100 steps.
  EXPECT_GE(v[2].integer(), 5);
  EXPECT_LT(v[2].integer(), 20);
  EXPECT_EQ(v[3].integer(), 16 + v[2].integer());
  // PT read at the position VA 11 had just reported, so this also shows that the reported place is
  // the one drawn.
  EXPECT_EQ(v[5].integer(), 14);
  EXPECT_LT(run.state["time_ms"].integer(), 1000);
}

// Mode 2 waits for the end of the walk and mode 3 also ends on a key, but a quit must break off
// both. The walk would take 100 * 50 ms = 5 seconds; ending within one second with v1 still 0
// shows that neither the rest of the wait nor the next statement ran.
TEST(TilesRunTest, QuittingDuringASpriteWaitFailsTheCommand) {
  for (const char* mode : {"2", "3"}) {
    TempDir work;
    std::string game = buildGame(work, std::string(kMapAndSprite) + R"(
    VA 3, 7, 8, 8
    VA 4, 7, 1, 5
    VA 2, 7, 116, 16
    VA 0, 7, )" + mode + R"(, 100
    ! v1, 1
    O
)");
    HeadlessRun run = runHeadless(work, game, kSafety, "wait 200\nquit\n");
    EXPECT_EQ(run.state["reason"].string, "quit") << mode << run.program.err;
    EXPECT_EQ(run.state["variables"][1].integer(), 0) << mode;
    EXPECT_LT(run.state["time_ms"].integer(), 1000) << mode;
  }
}

// The statement's bytes with the last one changed: 'VR' whose variable is
// not followed by 0x7F.
std::string withoutEnd(const std::string& statement) {
  // The statement is the only one on its page, so the page's last byte is also the statement's
  // last.
  const std::vector<uint8_t> page = testkit::assembleOrThrow("page 1\n " + statement + "\n").at(1);
  std::string line = "bytes";
  // The statement's own bytes start at offset 8. They are written out as a bytes line, with 00 in
  // place of the last one, so that the assembler passes the broken form through unchanged.
  for (size_t i = 8; i < page.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02x", i + 1 == page.size() ? 0 : page[i]);
    line += hex;
  }
  return line;
}

TEST(TilesRunTest, FormsOutsideTheTableAndMapsThatCannotBeMadeFail) {
  struct Case {
    std::string statement;
    // True if the run must stop at the statement, false if it must go on to the assignment after
    // it.
    bool fails;
  };
  // Most of these fail because of their form, the two VC lines because of their sizes. In the VI
  // entry the third byte, 51, is the letter Q. The last three are valid although there is no map
  // or sprite to act on, and must do nothing.
  const std::vector<Case> cases = {
      {"bytes 56 41 09 41 7f 42 7f 43 7f", true},  // 'VA' 9
      {"VA 0, 1, 4, 0", true},                     // mode 4
      {"VX 4, 0, 0, 0", true},
      {"bytes 56 5a 04 40 7f 40 7f", true},        // 'VZ' 4
      {"bytes 56 49 51 40 7f 40 7f 40 7f 40 7f", true},  // 'VI' neither C nor P
      {"bytes 56 59", true},                       // 'VY'
      {withoutEnd("VR 0, 1, v10"), true},
      {withoutEnd("VW 0, 1, v10"), true},
      {"VC 0, 0, 0, 4, 4, 8, 8", true},            // no layer
      {"VC 1, 0, 0, 4, 0, 8, 8", true},            // no rows
      {"VP 9, 0, 0, 1, 1, 0", false},              // no map: nothing, and on
      {"VA 0, 1, 0, 1", false},                    // stopping a sprite that never ran
      {"VZ 2, 10, 10", false},                     // before 'VC' too
  };
  for (const Case& c : cases) {
    TempDir work;
    std::string game = buildGame(work, "page 1\n    " + c.statement + "\n    ! v1, 1\n    O\n");
    HeadlessRun run = runHeadless(work, game, kSafety);
    // Both kinds of case end with this reason, through the failing statement or through the O.
    // Only v1 tells them apart: it becomes 1 when the statement let the run go on.
    EXPECT_EQ(run.state["reason"].string, "command-failed") << c.statement << run.program.err;
    EXPECT_EQ(run.state["variables"][1].integer(), c.fails ? 0 : 1) << c.statement;
  }
}

}  // namespace
}  // namespace vantor::testing
