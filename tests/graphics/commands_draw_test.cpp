// The 'C' commands on assembled pages: what each reads, what it draws, and
// where it fails.
#include <gtest/gtest.h>

#include "graphics/graphics_context.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// A decoder with the 640 × 400 start screen, running `body` as page 1.
struct DrawCommands {
  // The screen check is an EXPECT because a fatal ASSERT returns from its function, which a
  // constructor does not allow.
  explicit DrawCommands(const std::string& body) {
    pages = testkit::assembleOrThrow("page 1\n" + body + "\n    O\n");
    f.load(pages.at(1));
    EXPECT_TRUE(f.decoder().setUpScreen(640, 400, false));
  }
  // Runs up to the 'O' at the end; false when another command ended the run.
  bool runToEnd() {
    f.run();
    // The closing 'O' ends the run with CommandFailed too, so the reason alone cannot tell it from
    // an earlier failure; the reader standing one past the page end does.
    return f.runControl().reason() == EndReason::CommandFailed && f.reader().position() == f.reader().end() + 1;
  }
  graphics::ScreenSurface& screen() { return f.decoder().graphics()->screen(); }
  // Gives the palette index at depth 8, otherwise 0xRRGGBB from three bytes stored blue first, so
  // it fits 8-bit and 24-bit screens only.
  uint32_t at(int x, int y) {
    const uint8_t* p = screen().pixelAddress(x, y);
    if (screen().depth() == 8) return p[0];
    return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
  }

  // Declared before the fixture and so destroyed after it, which keeps the loaded page alive as
  // long as the decoder.
  testkit::ScenarioPages pages;
  DecoderFixture f;
};

TEST(CommandCTest, FillBoxLineAndCopyOnTheEightBitScreen) {
  DrawCommands c(
      "    CF 10, 10, 1, 1, 7\n"
      "    CB 20, 5, 4, 1, 8\n"
      "    CL 0, 0, 3, 1, 9\n"
      "    CF 0, 100, 1, 3, 1\n"
      "    CF 0, 101, 1, 1, 2\n"
      "    CC 0, 100, 1, 3, 0, 101");
  ASSERT_TRUE(c.runToEnd());
  EXPECT_EQ(c.at(10, 10), 7u);
  EXPECT_EQ(c.at(11, 10), 0u);
  EXPECT_EQ(c.at(10, 11), 0u);
  for (int x = 20; x < 24; ++x) EXPECT_EQ(c.at(x, 5), 8u) << x;
  EXPECT_EQ(c.at(24, 5), 0u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.at(x, 0), 9u) << x;
  EXPECT_EQ(c.at(2, 1), 0u);
  // Column 0 rows 100..102 were 1, 2, 1; copied one row down from the bottom up.
  EXPECT_EQ(c.at(0, 101), 1u);
  // A top-down copy would overwrite the 2 in row 101 before reading it and leave 1 here.
  EXPECT_EQ(c.at(0, 102), 2u);
  EXPECT_EQ(c.at(0, 103), 1u);
}

TEST(CommandCTest, CheckerboardRemapStretchKeyedCopyAndFlood) {
  // The flood fill with 3 comes last because it takes every 0 connected to its start, which
  // changes what the checks find in pixels that the earlier commands left alone.
  DrawCommands c(
      "    CK 2, 0, 0, 4, 2, 2, 1, 6, 0\n"
      "    CF 0, 10, 1, 1, 10\n"
      "    CF 1, 10, 1, 1, 14\n"
      "    CF 2, 10, 1, 1, 15\n"
      "    CK 3, 0, 10, 3, 1, 100, 10, 5, 0\n"
      "    CF 0, 20, 1, 1, 1\n"
      "    CF 1, 20, 1, 1, 2\n"
      "    CM 0, 20, 2, 1, 10, 20, 2, 1, 2\n"
      "    CS 0, 20, 2, 1, 0, 21, 1\n"
      "    CF 100, 100, 3, 3, 4\n"
      "    CP 101, 101, 4\n"
      "    CP 300, 300, 3");
  ASSERT_TRUE(c.runToEnd());
  // The cells are 2 wide and 1 high: row 0 is painted in columns 0 and 1, row 1 in columns 2 and
  // 3.
  EXPECT_EQ(c.at(0, 0), 6u);
  EXPECT_EQ(c.at(1, 0), 6u);
  EXPECT_EQ(c.at(2, 0), 3u) << "left at 0, then taken by the flood fill";
  EXPECT_EQ(c.at(2, 1), 6u);
  EXPECT_EQ(c.at(0, 10), 100u);
  // The remap moves five values from 10 up to 100 and on, so 14, the last of them, becomes 104,
  // while 15 is outside the range and stays.
  EXPECT_EQ(c.at(1, 10), 104u);
  EXPECT_EQ(c.at(2, 10), 15u);
  EXPECT_EQ(c.at(10, 20), 2u) << "mirrored";
  EXPECT_EQ(c.at(11, 20), 1u);
  EXPECT_EQ(c.at(0, 21), 3u) << "key colour 1 left out (0, then flood-filled)";
  EXPECT_EQ(c.at(1, 21), 2u);
  EXPECT_EQ(c.at(101, 101), 4u) << "a fill of the same colour changes nothing";
  EXPECT_EQ(c.at(639, 399), 3u) << "the flood fill took the whole background";
  EXPECT_EQ(c.at(100, 100), 4u);
}

TEST(CommandCTest, AlphaCommandsOnATwentyFourBitScreen) {
  // CU leaves alpha 255 at (3, 3), and CV turns it to 40 in the 2 × 2 corner. CX 4 then takes its
  // pixel from that corner, so 40, which is 0x28, lands in the green byte at (5, 5).
  DrawCommands c(
      "    WW 64, 32, 24\n"
      "    ! v1, 9\n"
      "    CU 0, 0, 64, 32, 0, 255\n"
      "    CT v1, 3, 3\n"
      "    CV 0, 0, 2, 2, 255, 40\n"
      "    CT v2, 1, 1\n"
      "    ! v3, 9\n"
      "    CT v3, 64, 0\n"
      "    CX 4, 0, 0, 1, 1, 5, 5, 2\n"
      "    CX 2, 0, 0, 1, 1, 6, 6, 2");
  ASSERT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 255);
  EXPECT_EQ(c.f.var(2), 40);
  EXPECT_EQ(c.f.var(3), 9) << "outside the screen: left alone";
  EXPECT_EQ(c.at(5, 5), 0x002800u) << "alpha 40 into green";
  EXPECT_EQ(c.at(6, 6), 0u) << "a 16-bit move on a 24-bit screen does nothing";
}

TEST(CommandCTest, AlphaCommandsOnAnEightBitScreenDoNothing) {
  DrawCommands c(
      "    ! v1, 9\n"
      "    CU 0, 0, 64, 32, 0, 255\n"
      "    CT v1, 3, 3\n"
      "    CX 0, 0, 0, 4, 4, 10, 10, 0\n"
      "    CX 5, 0, 0, 4, 4, 10, 10, 0");
  // The run must still reach the closing 'O': at this depth the alpha commands are skipped without
  // failing, and v1 keeps its 9.
  ASSERT_TRUE(c.runToEnd());
  EXPECT_EQ(c.f.var(1), 9);
}

TEST(CommandCTest, FailuresEndTheRun) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"CK with another kind", "    CK 4, 0, 0, 1, 1, 1, 1, 1, 0"},
      {"CM with a size of 0", "    CM 0, 0, 0, 1, 10, 10, 1, 1, 0"},
      {"CM wholly off the screen", "    CM 0, 0, 1, 1, 640, 0, 1, 1, 0"},
      {"CX selector 6", "    CX 6, 0, 0, 1, 1, 0, 0, 0"},
      {"a sub-command without a form", "    bytes 43 5a"},
  };
  for (const Case& c : cases) {
    // The assignment after the failing command is a marker: v1 stays 0 only if the run stopped
    // before reaching it.
    DrawCommands run(c.body + "\n    ! v1, 1");
    EXPECT_FALSE(run.runToEnd()) << c.name;
    EXPECT_EQ(run.f.runControl().reason(), EndReason::CommandFailed) << c.name;
    EXPECT_EQ(run.f.var(1), 0) << c.name;
  }
}

TEST(CommandCTest, ArgumentsCutByThePageEndFail) {
  for (uint8_t sub : {'F', 'P', 'X'}) {
    DecoderFixture f;
    ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false));
    // 0x41 0x7F is one complete argument, the constant 1. Each of these commands needs more, so
    // reading the next one meets the page end.
    f.load(page({'C', sub, 0x41, 0x7F}));
    EXPECT_FALSE(f.step()) << sub;
    EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed) << sub;
  }
}

TEST(CommandCTest, DrawingSucceedsWhenNothingIsDrawn) {
  // Unlike CM, which fails on a size of 0 or a target off the screen, these commands accept empty
  // sizes, zero checkerboard cells and places past column 639, and the run goes on.
  DrawCommands c(
      "    CF 700, 0, 5, 5, 1\n"
      "    CC 0, 0, 0, 0, 10, 10\n"
      "    CL 700, 500, 800, 600, 1\n"
      "    CK 2, 0, 0, 10, 10, 0, 0, 1, 0\n"
      "    CK 1, 0, 0, 10, 10, 3, 128, 0, 0\n"
      "    CP 640, 0, 1");
  EXPECT_TRUE(c.runToEnd());
}

}  // namespace
}  // namespace vantor::testing
