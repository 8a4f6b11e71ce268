// The screen's set-up, re-creation and viewport, and the 'W' commands.
#include "graphics/screen_owner.h"

#include <gtest/gtest.h>

#include "platform/headless/window.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::graphics {
namespace {

using testing::DecoderFixture;

// Each test gets a fresh decoder fixture and host window, and makes its own ScreenOwner because
// the depth rule is fixed when the owner is built.
class ScreenOwnerTest : public ::testing::Test {
 protected:
  DecoderFixture fixture_;
  // Must stay below fixture_: members are built in declaration order and destroyed in reverse, and
  // this one takes its platform and run control from the fixture.
  host::HostWindow host_{fixture_.platform(), fixture_.runControl()};
};

TEST_F(ScreenOwnerTest, SetUpLeavesAnEightBitScreenWithTheStartPalette) {
  ScreenOwner owner(host_, DepthRule::Promote16To24);
  ASSERT_TRUE(owner.setUpScreen(640, 400, false));
  GraphicsContext* context = owner.context();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(host_.screen(), context);
  EXPECT_EQ(context->screen().depth(), 8);
  EXPECT_FALSE(context->screen().hasAlphaPlane());
  EXPECT_TRUE(context->palette().allowAllEntries());
  EXPECT_EQ(context->palette().getColour(15), 0xFFFFFFu);
  EXPECT_EQ(context->palette().getColour(16), 0u);
  EXPECT_EQ(context->palette().getColour(1), PaletteState::staticColour(1));
  EXPECT_EQ(host_.clientWidth(), 640);
  ASSERT_NE(owner.backgroundCopy(TextWindowSlot::Message), nullptr);
  EXPECT_EQ(owner.backgroundCopy(TextWindowSlot::Selection)->width(), 640);
  EXPECT_EQ(owner.backgroundCopy(TextWindowSlot::Selection)->depth(), 8);
  // allowAll is on after set-up: static entries are writable.
  context->palette().setColour(5, 0x010203);
  EXPECT_EQ(context->palette().getColour(5), 0x010203u);
}

TEST_F(ScreenOwnerTest, RecreationKeepsColoursAndAllowAllAndLosesTheRest) {
  ScreenOwner owner(host_, DepthRule::Promote16To24);
  ASSERT_TRUE(owner.setUpScreen(640, 400, false));
  GraphicsContext* old = owner.context();
  old->palette().setColour(20, 0x445566);
  old->palette().setColour(3, 0x010101);
  // Updates off and a right edge of 100 differ from what a new screen is expected to have (on, and
  // 320), so the checks below can tell a reset from a carried-over value.
  old->screen().setUpdatesEnabled(false);
  old->screen().setVisibleRect({10, 10, 100, 100});
  ASSERT_TRUE(owner.recreateScreen(320, 200, 16));
  GraphicsContext* context = owner.context();
  EXPECT_EQ(host_.screen(), context);
  // The 16 bits asked for become 24 under Promote16To24, and the screen gains the alpha plane that
  // the 8-bit one lacked.
  EXPECT_EQ(context->screen().depth(), 24);
  EXPECT_TRUE(context->screen().hasAlphaPlane());
  EXPECT_EQ(context->palette().getColour(20), 0x445566u);
  // Entry 3 is a static colour that was overwritten while every entry was writable. The change
  // survives here because the new screen is 24 bits deep; going back to 8 bits loses such changes,
  // as the next test shows.
  EXPECT_EQ(context->palette().getColour(3), 0x010101u);
  EXPECT_TRUE(context->palette().allowAllEntries());
  EXPECT_TRUE(context->screen().updatesEnabled());
  EXPECT_EQ(context->screen().visibleRect().right, 320);
  // The client keeps its size until the viewport changes.
  EXPECT_EQ(host_.clientWidth(), 640);
  ASSERT_TRUE(owner.setViewport(0, 0, 320, 200));
  EXPECT_EQ(host_.clientWidth(), 320);
  EXPECT_EQ(owner.backgroundCopy(TextWindowSlot::Message)->depth(), 24);
}

TEST_F(ScreenOwnerTest, EightBitRecreationKeepsTheStaticColoursOfTheSystem) {
  ScreenOwner owner(host_, DepthRule::Keep16);
  ASSERT_TRUE(owner.setUpScreen(640, 400, false));
  ASSERT_TRUE(owner.recreateScreen(320, 200, 16));
  EXPECT_EQ(owner.context()->screen().depth(), 16);
  // This write is meant to be lost: the return to 8 bits below must bring the system's colour
  // back.
  owner.context()->palette().setColour(5, 0x111111);
  ASSERT_TRUE(owner.recreateScreen(320, 200, 8));
  // Written through setColours before allowAll comes back: entry 5 is the system's.
  EXPECT_EQ(owner.context()->palette().getColour(5), PaletteState::staticColour(5));
}

TEST_F(ScreenOwnerTest, AFailedRecreationLeavesAnUnusableContext) {
  ScreenOwner owner(host_, DepthRule::Promote16To24);
  ASSERT_TRUE(owner.setUpScreen(640, 400, false));
  // A depth of 12 is refused, yet context() stays non-null. Callers have to ask created() as well,
  // since the pointer alone doesn't show that the screen is usable.
  EXPECT_FALSE(owner.recreateScreen(320, 200, 12));
  ASSERT_NE(owner.context(), nullptr);
  EXPECT_FALSE(owner.context()->created());
  EXPECT_TRUE(owner.setViewport(0, 0, 320, 200));
}

// Puts the body under a "page 1" heading and returns element 1 of the assembled result; at()
// throws if there is none.
std::vector<uint8_t> pageOf(const std::string& body) {
  return testkit::assembleOrThrow("page 1\n" + body).at(1);
}

TEST(ScreenCommandTest, WCommandsDriveTheScreen) {
  DecoderFixture fixture;
  ASSERT_TRUE(fixture.decoder().setUpScreen(640, 400, false));
  fixture.load(pageOf("    WW 320, 200, 24\n    WV 0, 0, 160, 100\n    WZ 0, 0\n    WX 0, 0, 4, 4\n    O\n"));
  // The three steps run WW, WV and WZ in turn: a 320 by 200 screen, a viewport 160 wide, then
  // updates off. The context is fetched only afterwards, because WW recreates the screen.
  ASSERT_TRUE(fixture.step());
  ASSERT_TRUE(fixture.step());
  ASSERT_TRUE(fixture.step());
  GraphicsContext* context = fixture.decoder().graphics();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->screen().width(), 320);
  EXPECT_EQ(context->screen().depth(), 24);
  EXPECT_EQ(context->screen().visibleRect().right, 160);
  EXPECT_FALSE(context->screen().updatesEnabled());
  EXPECT_EQ(fixture.decoder().hostWindow().clientWidth(), 160);

  // The fourth step runs WX, which turns updates on again.
  ASSERT_TRUE(fixture.step());
  EXPECT_TRUE(context->screen().updatesEnabled());
}

TEST(ScreenCommandTest, BadFormsFail) {
  // A first argument of 1 for WZ, a depth of 12 for WW, and a command given as raw bytes. Each
  // gets its own fixture, so no failure affects the next case.
  for (const char* body : {"    WZ 1, 0\n", "    WW 320, 200, 12\n", "    bytes 57 59\n"}) {
    DecoderFixture fixture;
    ASSERT_TRUE(fixture.decoder().setUpScreen(640, 400, false));
    fixture.load(pageOf(std::string(body) + "    O\n"));
    EXPECT_EQ(fixture.run(), 0) << body;
  }
}

}  // namespace
}  // namespace vantor::graphics
