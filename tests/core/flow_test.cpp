// Flow commands and the dispatcher, on pages given as bytes.
#include <gtest/gtest.h>

#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

TEST(FlowTest, AssignAndConditionalJump) {
  DecoderFixture f;
  Page p;
  p.op({'!', 0x81, 0x45, 0x7F});  // v1 = 5
  p.op({'{', 0x40, 0x7F});        // if 0 → skip the next assignment
  uint32_t skip = p.here();
  p.address(0);
  p.op({'!', 0x82, 0x49, 0x7F});  // v2 = 9 (skipped)
  p.patch(skip, p.here());
  p.op({'{', 0x41, 0x7F}).address(0xFFFF);  // 1: falls through
  p.op({'!', 0x83, 0x4A, 0x7F});            // v3 = 10
  p.op({'O'});
  f.load(p.bytes);
  f.run();
  EXPECT_EQ(f.var(1), 5);
  EXPECT_EQ(f.var(2), 0);
  EXPECT_EQ(f.var(3), 10);
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
  EXPECT_EQ(f.runControl().steps(), 5u) << "'O' is dispatched and counted";
}

TEST(FlowTest, SubroutineReturnRestoresSavedVariables) {
  DecoderFixture f;
  Page p;
  p.op({'\\'});
  uint32_t call = p.here();
  p.address(0);
  p.op({'!', 0x84, 0x41, 0x7F});  // after the return: v4 = 1
  p.op({'O'});
  p.patch(call, p.here());
  p.op({'!', 0x81, 0x63, 0x7F});  // in the subroutine: v1 = 35
  p.op({'\\'}).address(0);
  f.load(p.bytes);
  f.setVar(1, 7);
  ASSERT_TRUE(f.step());  // the call
  // Three variables saved in the subroutine's frame, then changed.
  auto& stack = f.decoder().callStack();
  for (uint16_t n : {1, 2, 3}) {
    ASSERT_TRUE(stack.pushSavedVariable(0, n, f.var(n)));
    f.setVar(n, 99);
  }
  f.setVar(1, 7);
  ASSERT_TRUE(f.step());  // v1 = 35
  ASSERT_TRUE(f.step());  // return: v1, v2, v3 written back
  EXPECT_EQ(f.var(1), 7);
  EXPECT_EQ(f.var(2), 0);
  EXPECT_EQ(f.var(3), 0);
  EXPECT_EQ(stack.used(), 0);
  ASSERT_TRUE(f.step());
  EXPECT_EQ(f.var(4), 1);
}

// 'UR' writes six values from v; at the end of the main page the run is cut
// there instead of wrapping round to v0 and on (which overwrote v1 to v3).
TEST(CallStackCommandTest, ReportAtThePageEndInASubroutineLeavesTheFirstVariablesAlone) {
  DecoderFixture f;
  const auto pages = testkit::assembleOrThrow(
      "page 1\n"
      " ! v1, 11\n"
      " ! v2, 22\n"
      " ! v3, 33\n"
      " \\ report\n"
      " O\n"
      "report:\n"
      " UR v0[16383 * 4 + 2]\n"
      " \\ 0\n");
  f.load(pages.at(1));
  f.run();
  EXPECT_EQ(f.var(1), 11);
  EXPECT_EQ(f.var(2), 22);
  EXPECT_EQ(f.var(3), 33);
  EXPECT_EQ(f.var(65534), 0);
  EXPECT_EQ(f.var(65535), 0) << "the page depth";
  EXPECT_EQ(f.reader().variables().main(65536), 1) << "the return depth, in the main page's last variable";
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed) << "ended by the 'O'";
}

TEST(FlowTest, ReturnWithoutACallContinuesAtPositionZero) {
  DecoderFixture f;
  Page p;
  p.op({'\\'}).address(0);
  f.load(p.bytes);
  ASSERT_TRUE(f.step());
  EXPECT_EQ(f.reader().position(), 0);
}

struct LoopCase {
  const char* name;
  uint8_t kind;
  uint16_t start;
  uint16_t limit;
  uint16_t direction;
  uint16_t step;
  int bodies;       // times the body ran
  uint16_t final;   // the counter at the end
};

class LoopTest : public ::testing::TestWithParam<LoopCase> {};

// v1 counter, v2 counts the bodies:
//   head: < kind [0 0] exit v1 7F limit dir step
//         ! v2 = v2 + 1 ; (kind 0 also steps v1 by hand: ! v1 = v1 + 1)
//         > head
//   exit: O
TEST_P(LoopTest, RunsTheBody) {
  const LoopCase& c = GetParam();
  auto constant = [](uint16_t v) -> std::vector<uint8_t> {
    if (v < 52) return {static_cast<uint8_t>(0x40 + v), 0x7F};
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 0x7F};
  };
  Page p;
  uint32_t head = p.here();
  p.op({'<', c.kind});
  if (c.kind == 0) p.op({0, 0});
  uint32_t exit = p.here();
  p.address(0);
  p.op({0x81, 0x7F});
  for (uint16_t v : {c.limit, c.direction, c.step}) {
    auto e = constant(v);
    p.bytes.insert(p.bytes.end(), e.begin(), e.end());
  }
  p.op({'!', 0x82, 0x82, 0x41, 0x79, 0x7F});
  if (c.kind == 0) p.op({'!', 0x81, 0x81, 0x41, 0x79, 0x7F});
  p.op({'>'}).address(head);
  p.patch(exit, p.here());
  p.op({'O'});
  DecoderFixture f;
  f.load(p.bytes);
  f.setVar(1, c.start);
  f.run(1000);
  EXPECT_EQ(f.var(2), c.bodies);
  EXPECT_EQ(f.var(1), c.final);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LoopTest,
    ::testing::Values(
        // Kind 1 up: step first, then leave when above the limit.
        LoopCase{"StepUp", 1, 0, 5, 1, 1, 5, 6},
        LoopCase{"StepUpByThree", 1, 0, 10, 1, 3, 3, 12},
        // Kind 1 down: below the step → 0 and out at once.
        LoopCase{"StepDownBelowStep", 1, 2, 0, 0, 5, 0, 0},
        LoopCase{"StepDown", 1, 10, 4, 0, 2, 3, 2},
        // Kind 0 only tests: the body steps by hand.
        LoopCase{"TestOnlyUp", 0, 0, 3, 1, 0, 4, 4},
        LoopCase{"TestOnlyDown", 0, 5, 9, 0, 0, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlowTest, PageReturnValueIsFetched) {
  DecoderFixture f;
  // '~' 0 with value 7 and no page call loads page 0, which fails.
  Page p;
  p.op({'~', 0x00, 0x00, 0x47, 0x7F});
  f.load(p.bytes);
  EXPECT_TRUE(f.step());
  EXPECT_EQ(f.decoder().pageReturnValue(), 7);
  EXPECT_FALSE(f.reader().hasPage());
  EXPECT_FALSE(f.step()) << "no page: the run ends";
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);

  DecoderFixture g;
  Page q;
  q.op({'~', 0x00, 0x00, 0x47, 0x7F});
  g.load(q.bytes);
  g.step();
  Page r;
  r.op({'~', 0xFF, 0xFF, 0x85, 0x7F, 'O'});
  g.load(r.bytes);
  EXPECT_TRUE(g.step());
  EXPECT_EQ(g.var(5), 7);
}

TEST(DispatchTest, BytesOutsideTheTableEndTheRun) {
  for (uint8_t b : {uint8_t('}'), uint8_t('a'), uint8_t('0'), uint8_t(0x7F), uint8_t(0x0A)}) {
    DecoderFixture f;
    f.load(page({b}));
    EXPECT_FALSE(f.step()) << int(b);
    EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
  }
}

TEST(DispatchTest, ArgumentsPastThePageEndEndTheRun) {
  DecoderFixture f;
  f.load(page({'!', 0x81, 0x41}));  // expression without its end
  EXPECT_FALSE(f.step());
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
  DecoderFixture g;
  g.load(page({'@', 0x08, 0x00}));  // half an address
  EXPECT_FALSE(g.step());
}

TEST(DispatchTest, MaxStepsEndsAfterTheNthCommand) {
  DecoderFixture f;
  f.load(page({'@', 0x08, 0, 0, 0}));  // jumps to itself
  host::RunControl& run = f.runControl();
  run = host::RunControl(f.platform().clock.ticks(), 10, 0);
  f.run(100);
  EXPECT_EQ(run.reason(), EndReason::MaxSteps);
  EXPECT_EQ(run.steps(), 10u);
}

TEST(ReaderTest, TextIsPrintedAtTheNextCommand) {
  DecoderFixture f;
  ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false));
  // "あい" then a blank and half-width "ｱ", then 'O': printed full-width.
  f.load(page({0x82, 0xA0, 0x82, 0xA2, 0x20, 0xB1, 'O'}));
  EXPECT_FALSE(f.step());
  const auto& runs = f.decoder().messages().printedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::string("\x82\xA0\x82\xA2\x81\x40\x82\xA0"));
}

TEST(ReaderTest, LeadByteAtThePageEndStopsTheRun) {
  DecoderFixture f;
  ASSERT_TRUE(f.decoder().setUpScreen(640, 400, false));
  // The run stops before the lone lead byte, which then stands in command
  // position: the text before it is shown and the run ends.
  f.load(page({0x82, 0xA0, 0x82}));
  EXPECT_FALSE(f.step());
  ASSERT_EQ(f.decoder().messages().printedRuns().size(), 1u);
  EXPECT_EQ(f.decoder().messages().printedRuns()[0], std::string("\x82\xA0"));
  EXPECT_EQ(f.runControl().reason(), EndReason::CommandFailed);
}

}  // namespace
}  // namespace vantor::testing
