/*
 * Pins down how PaletteState keeps a live table, a back copy and a pending flag in step. Colours
 * go in and come out as 0x00BBGGRR, while the live table holds them with red and blue swapped. A
 * write lands in the live table or, in back mode, in the back copy, and saveToBack and
 * restoreFromBack carry colours between the two. Even a write that changes nothing raises pending,
 * so tests of the flag call flushPending first.
 */
#include "graphics/palette_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vantor::graphics {
namespace {

TEST(PaletteStateTest, StartsWithTheStaticColoursAndBlack) {
  PaletteState palette;
  ASSERT_TRUE(palette.initPalette(nullptr, true, false));
  // Set-up works once; a repeated call reports false. Entry 9 is a fixed colour next to the black
  // entry 10, and 245 is still black, while an index outside 0 to 255 reads as 0 instead of
  // failing.
  EXPECT_FALSE(palette.initPalette(nullptr, true, false));
  EXPECT_EQ(palette.getColour(0), 0x000000u);
  EXPECT_EQ(palette.getColour(1), 0x000080u);
  EXPECT_EQ(palette.getColour(9), 0xF0CAA6u);
  EXPECT_EQ(palette.getColour(10), 0u);
  EXPECT_EQ(palette.getColour(245), 0u);
  EXPECT_EQ(palette.getColour(249), 0x0000FFu);
  EXPECT_EQ(palette.getColour(255), 0xFFFFFFu);
  EXPECT_EQ(palette.getColour(256), 0u);
  EXPECT_EQ(palette.getColour(-1), 0u);
  EXPECT_TRUE(palette.pending());
  // The live table is XRGB.
  EXPECT_EQ(palette.liveColours()[1], 0x800000u);
}

TEST(PaletteStateTest, StaticEntriesAreProtectedOnlyOnEightBitSurfacesWithoutAllowAll) {
  struct Case {
    bool eightBit, allowAll;
    int index;
    bool written;
  };
  for (Case c : {Case{true, false, 5, false}, Case{true, false, 250, false}, Case{true, false, 10, true},
                 Case{true, false, 245, true}, Case{true, true, 5, true}, Case{false, false, 5, true},
                 Case{false, false, 255, true}}) {
    PaletteState palette;
    palette.initPalette(nullptr, c.eightBit, c.allowAll);
    palette.flushPending();
    // A refused write must leave the old colour, so it is read first: entry 5 of an 8-bit palette
    // without allowAll keeps it, while entry 10 takes 0x123456.
    uint32_t before = palette.getColour(c.index);
    palette.setColour(c.index, 0x123456);
    EXPECT_TRUE(palette.pending()) << c.index;
    EXPECT_EQ(palette.getColour(c.index), c.written ? 0x123456u : before) << c.eightBit << c.allowAll << c.index;
  }
}

TEST(PaletteStateTest, ARunOfColoursSetsWhatOneColourAtATimeSets) {
  struct Case {
    bool eightBit, allowAll, backMode;
    int start, count;
  };
  // The run of 16 from 240 crosses into the protected end: without allowAll, 245 is written but
  // 250 is not, so a run cannot be one plain copy.
  for (Case c : {Case{true, false, false, 0, 256}, Case{true, false, false, 240, 16}, Case{true, true, false, 0, 256},
                 Case{false, false, false, 5, 10}, Case{true, false, true, 3, 250}}) {
    PaletteState one;
    PaletteState run;
    std::vector<uint32_t> colours;
    for (int i = 0; i < c.count; ++i) colours.push_back(0x010203u * static_cast<uint32_t>(i + 1));
    for (PaletteState* palette : {&one, &run}) {
      palette->initPalette(nullptr, c.eightBit, c.allowAll);
      palette->setBackMode(c.backMode);
      palette->flushPending();
    }
    for (int i = 0; i < c.count; ++i) one.setColour(c.start + i, colours[static_cast<size_t>(i)]);
    run.setColours(colours.data(), c.count, c.start);
    EXPECT_TRUE(run.pending()) << c.start;
    uint32_t back[PaletteState::kEntries];
    uint32_t expectedBack[PaletteState::kEntries];
    run.copyBackTable(back);
    one.copyBackTable(expectedBack);
    EXPECT_TRUE(std::equal(back, back + PaletteState::kEntries, expectedBack)) << c.start;
    EXPECT_EQ(run.liveColours(), one.liveColours()) << c.start;
  }
}

TEST(PaletteStateTest, BackModeWritesAndReadsTheBackCopies) {
  PaletteState palette;
  palette.initPalette(nullptr, true, true);
  palette.setRGB(20, 1, 2, 3);
  palette.saveToBack();
  palette.setBackMode(true);
  EXPECT_EQ(palette.getColour(20), 0x030201u);
  palette.setColour(20, 0xAABBCC);
  EXPECT_EQ(palette.getColour(20), 0xAABBCCu);
  palette.setBackMode(false);
  // The write in back mode went to the back copy alone, so the live entry still has the value from
  // setRGB.
  EXPECT_EQ(palette.getColour(20), 0x030201u);
  palette.flushPending();
  palette.restoreFromBack();
  EXPECT_TRUE(palette.pending());
  EXPECT_EQ(palette.getColour(20), 0xAABBCCu);
  uint32_t table[256] = {};
  palette.copyLiveTable(table);
  EXPECT_EQ(table[20], 0xCCBBAAu);
  palette.copyLiveTable(nullptr);
}

TEST(PaletteStateTest, FlushClearsPending) {
  PaletteState palette;
  palette.initPalette(nullptr, false, false);
  palette.flushPending();
  EXPECT_FALSE(palette.pending());
  palette.setColour(300, 1);  // nothing written, still pending
  EXPECT_TRUE(palette.pending());
}

}  // namespace
}  // namespace vantor::graphics
