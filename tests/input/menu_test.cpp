// Selection menus: '$' items, ']' with keyboard, mouse and cancel played by
// input scripts, the fitted slot and the highlight drawings.
#include <gtest/gtest.h>

#include "input/selection_menu.h"
#include "platform/headless/input.h"
#include "testkit/scenario_assembler.h"
#include "testkit/scenario_disassembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

// Three items; v1 = the number of the chosen item, 99 after a cancel.
const char* const kThreeItems = R"(
    $ one
    text "いち"
    $
    $ two
    text "に"
    $
    $ three
    text "さん"
    $
    ]
    ! v1, 99
    O
one:
    ! v1, 1
    O
two:
    ! v1, 2
    O
three:
    ! v1, 3
    O
)";

// Default selection slot (450, 100)-(599, …), font 16, spacing 2: the rows
// start at 100, 118 and 136; the fitted bottom is 155.
constexpr int kItemX = 500;
// One y inside each row, 8 pixels below its start; a row is 16 pixels of font plus 2 of spacing.
constexpr int kItemY[] = {108, 126, 144};

// A decoder with one assembled scenario page, driven by an input script. The constructor stops
// before the page runs, so a test can set menu fields or hold keys first and then call runToEnd.
struct Menu {
  explicit Menu(const std::string& script, const std::string& body = kThreeItems) : f(script) {
    pages = testkit::assembleOrThrow("page 1\n" + body);
    f.load(pages.at(1));
    // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(f.decoder().setUpScreen(640, 400, false));
    f.decoder().hostWindow().pumpOneMessage();
  }
  input::SelectionMenu& window() { return f.decoder().selectionWindow(); }
  // The cast to a reference throws std::bad_cast if the platform's input is not the headless one.
  platform::HeadlessInput& devices() { return dynamic_cast<platform::HeadlessInput&>(f.platform().input); }
  // Runs to an 'O'; true when that is how the run ended.
  bool runToEnd() {
    f.run();
    // An 'O' ends the run as a failed command, so this reason means success here. A quit or a
    // used-up script leaves another reason and gives false.
    return f.runControl().reason() == EndReason::CommandFailed;
  }

  testkit::ScenarioPages pages;
  // Declared after the pages and so destroyed before them: the page it was loaded with outlives
  // it.
  DecoderFixture f;
};

// The chosen value is what the scenario leaves in v1: the item number counted from 1, or 99 for a
// cancel.
struct KeyCase {
  const char* name;
  const char* script;
  uint16_t chosen;
};

class MenuKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeysTest, ChoosesByKeyboard) {
  Menu m(GetParam().script);
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), GetParam().chosen);
  EXPECT_FALSE(m.window().lastChoiceByMouse);
  EXPECT_EQ(m.window().itemCount(), 0) << "the lists are emptied";
  EXPECT_FALSE(m.f.decoder().defining());
}

// The highlight stops at both ends and does not wrap: three Downs from the first item stay on item
// 3. KP2, KP2, KP8 goes 1, 2, 3, 2. After Escape the menu is still open, as Down and Enter then
// choose item 2.
INSTANTIATE_TEST_SUITE_P(
    Edges, MenuKeysTest,
    ::testing::Values(KeyCase{"EnterTakesTheFirst", "key Enter\n", 1}, KeyCase{"DownMoves", "key Down\nkey Enter\n", 2},
                      KeyCase{"UpOnTheFirstStays", "key Up\nkey Enter\n", 1},
                      KeyCase{"DownOnTheLastStays", "key Down\nkey Down\nkey Down\nkey Enter\n", 3},
                      KeyCase{"RightJumpsToTheLast", "key Right\nkey Enter\n", 3},
                      KeyCase{"LeftJumpsToTheFirst", "key Right\nkey Left\nkey Enter\n", 1},
                      KeyCase{"NumericPadMoves", "key KP2\nkey KP2\nkey KP8\nkey Enter\n", 2},
                      KeyCase{"SpaceCancels", "key Space\n", 99},
                      KeyCase{"EscapeDoesNothing", "key Escape\nkey Down\nkey Enter\n", 2}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(MenuTest, EnterChoosesOnRelease) {
  Menu m("key Enter 300\n");
  const uint32_t start = m.f.platform().clock.ticks();
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 1);
  EXPECT_GE(m.f.platform().clock.ticks() - start, 300u) << "held 300 ms: chosen only when let go";
  // lastSelected counts from 0, while v1 holds the item number from 1.
  EXPECT_EQ(m.window().lastSelected, 0);
}

TEST(MenuTest, CancelKeepsLastSelectedAndContinuesAfterTheMenu) {
  Menu m("key Space\n");
  // A value that differs from the first item, so that a cancel which reset or overwrote it would
  // show.
  m.window().lastSelected = 1;
  m.window().lastChoiceByMouse = false;
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 99);
  EXPECT_EQ(m.window().lastSelected, 1);
}

TEST(MenuTest, KeyboardOpenedMenuStartsOnLastSelectedCutToTheItems) {
  Menu m("key Enter\n");
  // Index 5 does not exist among three items, so it is cut to 2, the last one; Enter then gives v1
  // = 3.
  m.window().lastSelected = 5;
  // With this flag false the menu counts as opened by keyboard and starts its highlight on
  // lastSelected.
  m.window().lastChoiceByMouse = false;
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 3);
  EXPECT_EQ(m.window().lastSelected, 2);
}

TEST(MenuTest, AConfirmHeldFromBeforeIsIgnored) {
  // Enter is down when the menu opens: it settles first, then Down, Enter.
  Menu m("wait 200\nup Enter\nkey Down\nkey Enter\n");
  // Set directly, before the page runs, so Enter is already down at the ']'. If its release at 200
  // ms counted, item 1 would be chosen instead of 2.
  m.devices().setKey(0x0D, true);
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 2);
}

// byMouse is the expected lastChoiceByMouse, which is true only where an item was chosen with the
// left button; a right-button cancel leaves it false.
struct MouseCase {
  const char* name;
  std::string script;
  uint16_t chosen;
  bool byMouse;
};

class MenuMouseTest : public ::testing::TestWithParam<MouseCase> {};

// The script coordinates of a point in the row of an item counted from 0: at(1) gives "500 126".
std::string at(int item) { return std::to_string(kItemX) + " " + std::to_string(kItemY[item]); }

// The pointer starts off the list; the menu's first glide (to item 0)
// takes 100 ms, so the scripts begin after it.
TEST_P(MenuMouseTest, ChoosesByMouse) {
  Menu m("wait 200\n" + GetParam().script);
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), GetParam().chosen);
  EXPECT_EQ(m.window().lastChoiceByMouse, GetParam().byMouse);
}

// The row under the pointer at the release decides, not the one at the press: pressed on item 0
// and let go on item 1 gives 2. A release off the list chooses nothing, so Space can still cancel.
// Enter with nothing highlighted is kept until the pointer reaches an item, and then counts as a
// keyboard choice.
INSTANTIATE_TEST_SUITE_P(
    Edges, MenuMouseTest,
    ::testing::Values(
        MouseCase{"Click", "click " + at(2) + "\n", 3, true},
        MouseCase{"PressMoveRelease",
                  "mouse " + at(0) + "\nwait 20\ndown LButton\nwait 20\nmouse " + at(1) + "\nwait 20\nup LButton\n", 2,
                  true},
        MouseCase{"ReleaseOutsideKeepsTheMenuOpen",
                  "mouse " + at(0) + "\nwait 20\ndown LButton\nwait 20\nmouse 300 300\nwait 20\nup LButton\nwait 50\n"
                  "key Space\n",
                  99, false},
        MouseCase{"RightButtonCancels", "click " + at(1) + " right\n", 99, false},
        MouseCase{"EnterWithNothingHighlightedWaitsForAnItem",
                  "mouse 300 300\nwait 20\nkey Enter\nwait 50\nmouse " + at(1) + "\n", 2, false},
        MouseCase{"UpFromNothingTakesTheFirst", "mouse 300 300\nwait 20\nkey Up\nkey Enter\n", 1, false},
        MouseCase{"DownFromNothingTakesTheLast", "mouse 300 300\nwait 20\nkey Down\nkey Enter\n", 3, false}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST(MenuTest, AfterAMouseChoiceTheNextMenuMovesThePointerToIt) {
  // The first menu is clicked on item 1; the second opens with the pointer
  // off the list and glides it to the centre of item 1's row.
  const std::string body = R"(
    $ a1
    text "いち"
    $
    $ a2
    text "に"
    $
    ]
a1:
a2:
    $ b1
    text "いち"
    $
    $ b2
    text "に"
    $
    ]
    O
b1:
    ! v1, 1
    O
b2:
    ! v1, 2
    O
)";
  // The 300 ms wait covers the 100 ms glide of the second menu, so Enter and the check below find
  // the pointer at rest.
  Menu m("wait 200\nclick " + at(1) + "\nmouse 300 300\nwait 300\nkey Enter\n", body);
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 2);
  const platform::PointerPoint pointer = m.devices().mouse();
  // Integer division: 1049 / 2 = 524 across and 255 / 2 = 127 down. The text of item 1 starts at
  // 120, 2 pixels below its row's start at 118, and is 16 pixels high.
  EXPECT_EQ(pointer.x, (450 + 599) / 2);
  EXPECT_EQ(pointer.y, (120 + 120 + 16 - 1) / 2);
}

TEST(MenuTest, ItemPairsDisassembleAndAssembleAgain) {
  const testkit::ScenarioPages pages = testkit::assembleOrThrow("page 1\n" + std::string(kThreeItems));
  const std::string listing = testkit::disassembleScenario(pages);
  // The listing gives the item targets labels that begin with L, so the round trip is judged by
  // the assembled pages and not by the label names.
  EXPECT_NE(listing.find("$ L"), std::string::npos) << listing;
  EXPECT_EQ(testkit::assembleOrThrow(listing), pages) << listing;
}

TEST(MenuTest, NoItemsShowsNothingAndContinues) {
  // A ']' with no '$' pair before it opens nothing and falls through to the next command, which
  // sets v1 to 7.
  Menu m("", "    ]\n    ! v1, 7\n    O\n");
  ASSERT_TRUE(m.runToEnd());
  EXPECT_EQ(m.f.var(1), 7);
}

TEST(MenuTest, QuitWhileOpenFailsTheCommand) {
  Menu m("wait 50\nquit\n");
  // Runs the decoder directly, because runToEnd expects an 'O' and this run must end by the quit.
  m.f.run();
  EXPECT_EQ(m.f.runControl().reason(), EndReason::Quit);
  // Neither an item's branch nor the cancel path after the ']' has run.
  EXPECT_EQ(m.f.var(1), 0);
  EXPECT_EQ(m.window().itemCount(), 3) << "the lists stay when the run ends in the menu";
}

TEST(MenuTest, ItemTextIsKeptNotPrinted) {
  Menu m("key Enter\n");
  ASSERT_TRUE(m.runToEnd());
  // Text between the two '$' goes to the item list, so the message printer records no run for it.
  EXPECT_TRUE(m.f.decoder().messages().printedRuns().empty());
}

TEST(MenuTest, MenuStopsTextAdvance) {
  Menu m("key Enter\n");
  m.f.decoder().hostWindow().textAdvanceOn();
  ASSERT_TRUE(m.runToEnd());
  // By default an opening menu switches text advance off, so it does not resume after the choice.
  EXPECT_FALSE(m.f.decoder().hostWindow().textAdvance());

  Menu keep("key Enter\n");
  keep.f.decoder().hostWindow().textAdvanceOn();
  // The same menu with the setting off leaves text advance running.
  keep.f.decoder().hostWindow().setMenuStopsTextAdvance(false);
  ASSERT_TRUE(keep.runToEnd());
  EXPECT_TRUE(keep.f.decoder().hostWindow().textAdvance());
}

// A fixed side keeps the default slot's edge; a side that is not fixed is computed from the items.
// The expected edges are inclusive.
struct FitCase {
  const char* name;
  bool fixedWidth;
  bool fixedHeight;
  std::vector<std::string> items;  // Shift-JIS
  text::TextSlot expected;
};

class MenuFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(MenuFitTest, FitsTheSlot) {
  Menu m("");
  input::SelectionMenu& w = m.window();
  w.fixedWidth = GetParam().fixedWidth;
  w.fixedHeight = GetParam().fixedHeight;
  for (const std::string& item : GetParam().items) {
    // The address is never jumped to here, but each item needs an address and a text, added in
    // this order.
    w.addItemAddress(0);
    w.addItemText(item);
  }
  // Right = left + characters * 16 + 1: five characters give 450 + 80 + 1 = 531. Bottom = top +
  // items * 18 + 1: four items give 100 + 72 + 1 = 173. Characters are counted, not bytes; the
  // three two-byte ones take 6 bytes and would otherwise win with 547.
  w.fitSlot();
  EXPECT_EQ(w.slot().left, GetParam().expected.left);
  EXPECT_EQ(w.slot().top, GetParam().expected.top);
  EXPECT_EQ(w.slot().right, GetParam().expected.right);
  EXPECT_EQ(w.slot().bottom, GetParam().expected.bottom);
}

// "あいう" (two-byte), "ｱｲｳｴｵ" (half-width katakana), "ab" and a mix: each
// character counts 1.
INSTANTIATE_TEST_SUITE_P(
    Examples, MenuFitTest,
    ::testing::Values(
        FitCase{"WidthFromTheLongest", false, true, {"\x82\xa0\x82\xa2\x82\xa4", "\xb1\xb2\xb3\xb4\xb5"}, {450, 100, 531, 199}},
        FitCase{"MixedWidthsCountOneEach", false, true, {"a\x82\xa0" "b"}, {450, 100, 499, 199}},
        FitCase{"HeightFromTheCount", true, false, {"a", "b", "c", "d"}, {450, 100, 599, 173}},
        FitCase{"FixedStays", true, true, {"a"}, {450, 100, 599, 199}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(MenuTest, ItemUnderAPoint) {
  Menu m("");
  input::SelectionMenu& w = m.window();
  for (int i = 0; i < 3; ++i) {
    w.addItemAddress(0);
    w.addItemText("a");
  }
  // The rows are 100 to 117, 118 to 135 and 136 to 153. The fitted bottom is 155, so the last two
  // rows of pixels in the slot belong to no item.
  w.fitSlot();
  EXPECT_EQ(w.itemAt(450, 100), 0);
  EXPECT_EQ(w.itemAt(599, 117), 0);
  EXPECT_EQ(w.itemAt(500, 118), 1);
  EXPECT_EQ(w.itemAt(500, 153), 2);
  EXPECT_EQ(w.itemAt(500, 154), -1) << "in the slot's last rows, past the last item";
  EXPECT_EQ(w.itemAt(500, 156), -1) << "below the slot";
  EXPECT_EQ(w.itemAt(449, 108), -1) << "left of the slot";
  EXPECT_EQ(w.itemAt(600, 108), -1) << "right of the slot";
  w.fixedHeight = true;
  // Stretches the slot so that y = 160 lies inside it: (160 - 100) / 18 = 3, which is past the
  // last index, 2.
  w.slot().bottom = 199;
  EXPECT_EQ(w.itemAt(500, 160), -1) << "in the slot but past the last item";
}

struct DrawCase {
  const char* name;
  // 0 is the double outline, 1 the single outline and 2 the filled bar; another value, such as 3,
  // draws nothing.
  int32_t style;
  bool highlighted;
  // Palette indices expected at the outer corner of the row box, at the
  // inner outline's corner, and in the row beside the text.
  int outer;
  int inner;
  int inside;
};

class MenuDrawTest : public ::testing::TestWithParam<DrawCase> {};

// Text 7, fill 3, frame 9, highlight colour 255; the slot filled with 5
// first so that what each style leaves shows.
TEST_P(MenuDrawTest, DrawsTheRow) {
  Menu m("");
  input::SelectionMenu& w = m.window();
  w.textColour = 7;
  w.fillColour = 3;
  w.frameColour = 9;
  w.highlightStyle = GetParam().style;
  for (int i = 0; i < 2; ++i) {
    w.addItemAddress(0);
    // One character, 16 pixels wide from x = 450, so the probe at x = 590 lies well beside the
    // text.
    w.addItemText("\x82\xa0");
  }
  w.fitSlot();
  graphics::ScreenSurface& screen = m.f.decoder().graphics()->screen();
  // Covers a margin around the slot as well, so that a drawing which runs over the row box changes
  // a 5.
  for (int y = 98; y < 160; ++y) {
    for (int x = 448; x < 602; ++x) *screen.pixelAddress(x, y) = 5;
  }
  if (GetParam().highlighted) w.drawItemHighlighted(1);
  else w.drawItemNormal(1);
  // The top of the text, not of the row. The row box reaches 2 pixels beyond the text on both
  // sides, from 118 to 137, and the inner outline lies one pixel inside it.
  const int y = w.itemTop(1);
  ASSERT_EQ(y, 120);
  EXPECT_EQ(*screen.pixelAddress(450, y - 2), GetParam().outer);
  EXPECT_EQ(*screen.pixelAddress(599, y + 17), GetParam().outer);
  EXPECT_EQ(*screen.pixelAddress(451, y - 1), GetParam().inner);
  EXPECT_EQ(*screen.pixelAddress(590, y + 8), GetParam().inside);
  EXPECT_EQ(*screen.pixelAddress(500, y - 3), 5) << "nothing above the row box";
  EXPECT_EQ(*screen.pixelAddress(500, y + 18), 5) << "nothing below the row box";
}

// Highlighted, the double outline takes the frame colour, the single one 255 and the bar the text
// colour. The normal drawing uses the fill colour for the same pixels, which is how a highlight is
// taken back. Only the bar changes the inside of the row.
INSTANTIATE_TEST_SUITE_P(
    Styles, MenuDrawTest,
    ::testing::Values(DrawCase{"DoubleOutlineHighlighted", 0, true, 9, 9, 5},
                      DrawCase{"DoubleOutlineNormal", 0, false, 3, 3, 5},
                      DrawCase{"SingleOutlineHighlighted", 1, true, 255, 5, 5},
                      DrawCase{"SingleOutlineNormal", 1, false, 3, 5, 5},
                      DrawCase{"FilledBarHighlighted", 2, true, 7, 7, 7},
                      DrawCase{"FilledBarNormal", 2, false, 3, 3, 3},
                      DrawCase{"OtherStyleDrawsNothing", 3, true, 5, 5, 5}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(MenuTest, FilledBarDrawsTheTextInverse) {
  Menu m("");
  input::SelectionMenu& w = m.window();
  w.textColour = 7;
  w.fillColour = 3;
  w.highlightStyle = input::kFilledBar;
  w.addItemAddress(0);
  w.addItemText("\x81\xa1");  // a filled square: its pixels show the text colour
  w.fitSlot();
  w.drawItemHighlighted(0);
  graphics::ScreenSurface& screen = m.f.decoder().graphics()->screen();
  int text = 0;
  // The 16 by 16 cell of item 0, whose text starts at y = 102. The bar behind it has colour 7, so
  // a 3 here can only come from the glyph.
  for (int y = 102; y < 118; ++y) {
    for (int x = 450; x < 466; ++x) text += *screen.pixelAddress(x, y) == 3 ? 1 : 0;
  }
  // A low bound out of 256 pixels, so the test does not depend on the exact shape of the glyph.
  EXPECT_GT(text, 50) << "the glyph in the fill colour on the text-colour bar";
}

}  // namespace
}  // namespace vantor::testing
