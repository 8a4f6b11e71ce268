// A game started again on the same engine ends exactly as on a new engine:
// what the game before it left behind (variables, strings, call stack,
// placement, random numbers, a quit, the title, menu items, the text
// windows' fields and the font settings) is gone.
#include "core/scenario_decoder.h"

#include <gtest/gtest.h>

#include "core/end_state.h"
#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

// Leaves state in every part that restart resets.
constexpr const char* kMessyGame = R"(page 1
    ! v1, 7
    ! v500, 9
    MS 3, "left over"
    J 0x02, 40, 50
    ZR 1000, v2, 0
    \ sub
sub:
    ZR 1000, v3, 0
    O
)";

// Draws random numbers and reads what the messy game set.
constexpr const char* kProbeGame = R"(page 1
    ZR 1000, v10, 0
    ZR 1000, v11, 0
    ! v12, v1 + v500
    MC 3, 4
    ! v13, v0
    O
)";

std::string endState(DecoderFixture& f) {
  core::EndStateInput input{&f.runControl(), f.platform().clock.ticks(), &f.decoder(), nullptr, &f.platform().codec};
  std::string json = core::endStateJson(input);
  // Engine time differs with where the clock stood; the rest must not.
  json.erase(json.find("\"time_ms\""), json.find(',', json.find("\"time_ms\"")) - json.find("\"time_ms\"") + 1);
  return json;
}

void play(DecoderFixture& f, const char* source) {
  f.load(testkit::assembleOrThrow(source).at(1));
  f.run();
}

TEST(ScenarioDecoderRestartTest, AGameAfterRestartEndsAsOnANewEngine) {
  DecoderFixture fresh;
  fresh.decoder().restart(77);
  play(fresh, kProbeGame);

  DecoderFixture reused;
  play(reused, kMessyGame);
  // What commands of other families leave: a quit, a title, menu items.
  reused.decoder().hostWindow().setQuitRequested();
  reused.decoder().hostWindow().setTitle("left over");
  reused.decoder().selectionWindow().addItemAddress(8);
  reused.decoder().selectionWindow().addItemText("left over");
  // Text window fields and font settings that text commands leave.
  reused.decoder().messageWindow().textColour = 3;
  reused.decoder().messageWindow().fontSize = 40;
  reused.decoder().selectionWindow().lineSpacing = 9;
  reused.decoder().textFacet().setSize(20);
  reused.runControl() = host::RunControl(reused.platform().clock.ticks(), 0, 0);
  reused.decoder().restart(77);
  EXPECT_EQ(reused.decoder().pictures().standing().mode, 0);
  EXPECT_EQ(reused.decoder().callStack().used(), 0);
  EXPECT_EQ(reused.decoder().messageWindow().textColour, 255);
  EXPECT_EQ(reused.decoder().messageWindow().fontSize, 16);
  EXPECT_EQ(reused.decoder().selectionWindow().lineSpacing, 2);
  EXPECT_EQ(reused.decoder().textFacet().fontSize(), fresh.decoder().textFacet().fontSize());
  play(reused, kProbeGame);
  EXPECT_EQ(endState(reused), endState(fresh));
  EXPECT_EQ(reused.var(12), 0);
  EXPECT_NE(reused.var(10), 0);
}

}  // namespace
}  // namespace vantor::testing
