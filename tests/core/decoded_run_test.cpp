// Whole commands through the decoded path: an engine that keeps what it
// decoded runs step for step like one reading every byte, wherever jumps
// land, wherever a page ends and whenever a page is replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/attention.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

struct State {
  bool stepped;
  uint32_t page;
  int32_t position;
  bool overrun;
  int depth;
  std::vector<uint16_t> vars;
  bool operator==(const State&) const = default;
};

State stateOf(DecoderFixture& f, bool stepped) {
  State s{stepped, f.reader().currentPage(), f.reader().position(), f.reader().overrun(),
          f.reader().expressionDepth(), {}};
  for (uint16_t n = 0; n < 8; ++n) s.vars.push_back(f.var(n));
  return s;
}

// Steps a decoding engine and a plain one side by side, comparing after
// every command; returns the number of commands that ran.
int expectLockstep(DecoderFixture& decoding, DecoderFixture& plain, int limit, const std::string& what) {
  for (int i = 0; i < limit; ++i) {
    const bool a = decoding.step();
    const bool b = plain.step();
    const State sa = stateOf(decoding, a);
    const State sb = stateOf(plain, b);
    EXPECT_EQ(sa, sb) << what << ": step " << i << " at " << sb.position << " / " << sa.position;
    if (sa != sb || !a) return i;
  }
  return limit;
}

struct RunCase {
  const char* name;
  std::vector<uint8_t> (*page)();
  int minimumSteps;  // the run gets at least this far
};

// v3 counts the passes; the third jumps into the middle of "! v1 = 0x2182",
// whose operands read from there as "! v2 = <empty stack>" and a '{'.
std::vector<uint8_t> jumpIntoTheMiddle() {
  Page p;
  const uint32_t head = p.here();
  p.op({'!', 0x83, 0x83, 0x41, 0x79, 0x7F});
  const uint32_t a = p.here();
  p.op({'!', 0x81, 0x21, 0x82, 0x7F});
  p.op({'{', 0x83, 0x43, 0x7C, 0x7F}).address(a + 2);  // from the third pass on: into the middle
  p.op({'@'}).address(head);
  return p.bytes;
}

// A loop runs an assignment a few times, then falls into the command
// `last`, which the page end cuts.
std::vector<uint8_t> loopThenCut(std::initializer_list<uint8_t> last) {
  Page p;
  const uint32_t head = p.here();
  p.op({'!', 0x81, 0x81, 0x41, 0x79, 0x7F});
  p.op({'{', 0x81, 0x44, 0x7C, 0x7F}).address(p.here() + 4 + 5);  // v1 < 4: go on looping
  p.op({'@'}).address(head);
  p.op(last);
  return p.bytes;
}

// An assignment whose long constant lacks its second byte.
std::vector<uint8_t> cutAtThePageEnd() { return loopThenCut({'!', 0x82, 0x81, 0x3F}); }

// The counting loop of the benchmark, with an array element and a bound
// variable in its body.
std::vector<uint8_t> countingLoop() {
  Page p;
  const uint32_t head = p.here();
  p.op({'<', 1});
  const uint32_t exitAt = p.here();
  p.address(0).op({0x81, 0x7F, 0x4A, 0x7F, 0x41, 0x7F, 0x41, 0x7F});
  p.op({'!', 0x82, 0x82, 0xC0, 0x00, 0x00, 0x01, 0x81, 0x7F, 0x79, 0x7F});
  p.op({'>'}).address(head);
  const uint32_t exit = p.here();
  p.patch(exitAt, exit);
  p.op({'O'});
  return p.bytes;
}

// Every operand of the loop head changes between passes: its limit and
// step are expressions over variables the body writes; an outer loop
// starts it again until v1 reaches 9.
std::vector<uint8_t> operandsChangeBetweenPasses() {
  Page p;
  const uint32_t head = p.here();
  p.op({'!', 0x81, 0x81, 0x41, 0x79, 0x7F});  // v1 = v1 + 1
  p.op({'!', 0x82, 0x81, 0x7F});              // v2 = v1
  p.op({'!', 0x83, 0x40, 0x7F});              // v3 = 0
  const uint32_t loop = p.here();
  p.op({'<', 1});
  const uint32_t exitAt = p.here();
  p.address(0).op({0x83, 0x7F, 0x81, 0x44, 0x77, 0x7F, 0x41, 0x7F, 0x82, 0x7F});  // v3 += v2 while <= v1 * 4
  p.op({'!', 0x84, 0x84, 0x83, 0x79, 0x7F});  // v4 = v4 + v3
  p.op({'>'}).address(loop);
  p.patch(exitAt, p.here());
  p.op({'{', 0x81, 0x49, 0x7C, 0x7F}).address(p.here() + 4 + 5 + 5);  // v1 < 9: once more
  p.op({'@'}).address(head);
  p.op({'O'});
  return p.bytes;
}

// The second pass jumps into the loop head's operands, at its limit
// "4F 7F", which read from there is the command 'O'.
std::vector<uint8_t> jumpIntoTheLoopHead() {
  Page p;
  const uint32_t head = p.here();
  p.op({'!', 0x85, 0x85, 0x41, 0x79, 0x7F});
  p.op({'!', 0x81, 0x40, 0x7F});
  const uint32_t loop = p.here();
  p.op({'<', 1}).address(0);
  const uint32_t limit = p.here() + 2;
  p.op({0x81, 0x7F, 0x4F, 0x7F, 0x41, 0x7F, 0x41, 0x7F});
  p.op({'{', 0x85, 0x42, 0x7C, 0x7F}).address(limit);  // from the second pass on: into the middle
  p.op({'>'}).address(loop);
  p.patch(loop + 2, head);
  return p.bytes;
}

// A loop head whose exit address lacks two bytes.
std::vector<uint8_t> loopHeadCutAtThePageEnd() { return loopThenCut({'<', 1, 0x20, 0x00}); }

// A kind-0 loop head (two bytes more) counting down by hand, with a
// '{' whose condition reads two variables.
std::vector<uint8_t> paddedLoopHead() {
  Page p;
  p.op({'!', 0x81, 0x4C, 0x7F});  // v1 = 12
  const uint32_t loop = p.here();
  p.op({'<', 0, 0x12, 0x34});
  const uint32_t exitAt = p.here();
  p.address(0).op({0x81, 0x7F, 0x43, 0x7F, 0x40, 0x7F, 0x41, 0x7F});  // leaves when v1 < 3
  p.op({'!', 0x81, 0x81, 0x41, 0x7A, 0x7F});                          // v1 = v1 - 1
  p.op({'!', 0x82, 0x82, 0x81, 0x79, 0x7F});                          // v2 = v2 + v1
  p.op({'{', 0x81, 0x82, 0x7C, 0x7F}).address(loop);                  // v1 >= v2: back to the head
  p.op({'>'}).address(loop);
  p.patch(exitAt, p.here());
  p.op({'O'});
  return p.bytes;
}

// An expression that leaves 127 values behind fills the stack; the loop
// after it needs two slots, so its expressions take the byte by byte way
// (whose pops past the top read 0) while the full stack lasts.
std::vector<uint8_t> nearlyFullStack() {
  Page p;
  p.op({'!', 0x85});
  for (int i = 0; i < 128; ++i) p.op({0x42});
  p.op({0x7F});
  const uint32_t loop = p.here();
  p.op({'<', 1});
  const uint32_t exitAt = p.here();
  p.address(0).op({0x81, 0x7F, 0x01, 0x00, 0x7F, 0x41, 0x7F, 0x81, 0x42, 0x79, 0x7F});  // step v1 + 2
  p.op({'!', 0x82, 0x82, 0x81, 0x79, 0x7F});  // v2 = v2 + v1
  p.op({'>'}).address(loop);
  p.patch(exitAt, p.here());
  p.op({'O'});
  return p.bytes;
}

// Loop heads whose counter is bound to an array page that does not exist:
// it reads 0 and keeps nothing, counting up (the body's own test ends it)
// and counting down (which leaves at once).
std::vector<uint8_t> counterOutsideTheVariables() {
  Page p;
  p.op({'D', 'S', 0x81, 0x7F, 0x86, 0x7F, 0x40, 0x7F, 0x45, 0x7F});  // v6 -> page 5 at v1
  const uint32_t up = p.here();
  p.op({'<', 1});
  const uint32_t upExit = p.here();
  p.address(0).op({0x86, 0x7F, 0x43, 0x7F, 0x41, 0x7F, 0x41, 0x7F});
  p.op({'!', 0x82, 0x82, 0x41, 0x79, 0x7F});  // v2 = v2 + 1
  const uint32_t leave = p.here() + 5;
  p.op({'{', 0x82, 0x4C, 0x7C, 0x7F}).address(0);  // v2 < 12, else out
  p.op({'>'}).address(up);
  p.patch(upExit, p.here());
  p.patch(leave, p.here());
  const uint32_t down = p.here();
  p.op({'<', 1});
  const uint32_t downExit = p.here();
  p.address(0).op({0x86, 0x7F, 0x40, 0x7F, 0x40, 0x7F, 0x41, 0x7F});
  p.op({'>'}).address(down);
  p.patch(downExit, p.here());
  p.op({'O'});
  return p.bytes;
}

// Variables bound to an array page in every place a short path takes
// them: the assignment's target and both its operands, a branch's
// condition, the loop head's counter and its limit.
std::vector<uint8_t> boundVariables() {
  Page p;
  p.op({'D', 'C', 0x42, 0x7F, 0x4C, 0x7F, 0x41, 0x7F});              // page 2: 13 variables
  p.op({'D', 'S', 0x81, 0x7F, 0x86, 0x7F, 0x40, 0x7F, 0x42, 0x7F});  // v6 -> page 2 at v1
  p.op({'D', 'S', 0x82, 0x7F, 0x87, 0x7F, 0x41, 0x7F, 0x42, 0x7F});  // v7 -> page 2 at v2 + 1
  p.op({'!', 0x88, 0x4A, 0x7F});                                     // v8 = 10
  const uint32_t loop = p.here();
  p.op({'<', 1});
  const uint32_t exitAt = p.here();
  p.address(0).op({0x81, 0x7F, 0x88, 0x7F, 0x41, 0x7F, 0x41, 0x7F});  // v1 up to v8
  p.op({'!', 0x86, 0x86, 0x81, 0x79, 0x7F});                          // v6 = v6 + v1
  p.op({'!', 0x82, 0x81, 0x7F});                                      // v2 = v1
  p.op({'!', 0x87, 0x81, 0x86, 0x77, 0x7F});                          // v7 = v1 * v6
  p.op({'!', 0x85, 0x85, 0x87, 0x79, 0x7F});                          // v5 = v5 + v7
  p.op({'{', 0x87, 0x7F}).address(loop);                              // v7 = 0: back to the head
  p.op({'!', 0x84, 0x84, 0x41, 0x79, 0x7F});                          // v4 = v4 + 1
  p.op({'>'}).address(loop);
  p.patch(exitAt, p.here());
  // Counted down with the counter an element: v6 (element v1 = 11).
  const uint32_t down = p.here();
  p.op({'<', 1});
  const uint32_t downExit = p.here();
  p.address(0).op({0x86, 0x7F, 0x87, 0x7F, 0x40, 0x7F, 0x43, 0x7F});  // v6 down by 3 to v7
  p.op({'!', 0x83, 0x83, 0x86, 0x79, 0x7F});                          // v3 = v3 + v6
  p.op({'>'}).address(down);
  p.patch(downExit, p.here());
  p.op({'O'});
  return p.bytes;
}

class DecodedRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(DecodedRunTest, RunsLikeTheBytes) {
  DecoderFixture decoding;
  DecoderFixture plain;
  plain.reader().setDecoding(false);
  decoding.load(GetParam().page());
  plain.load(GetParam().page());
  EXPECT_GE(expectLockstep(decoding, plain, 400, GetParam().name), GetParam().minimumSteps);
}

INSTANTIATE_TEST_SUITE_P(Pages, DecodedRunTest,
                         ::testing::Values(RunCase{"JumpIntoTheMiddle", &jumpIntoTheMiddle, 12},
                                           RunCase{"CutAtThePageEnd", &cutAtThePageEnd, 10},
                                           RunCase{"CountingLoop", &countingLoop, 30},
                                           RunCase{"OperandsChangeBetweenPasses", &operandsChangeBetweenPasses, 100},
                                           RunCase{"JumpIntoTheLoopHead", &jumpIntoTheLoopHead, 40},
                                           RunCase{"LoopHeadCutAtThePageEnd", &loopHeadCutAtThePageEnd, 10},
                                           RunCase{"PaddedLoopHead", &paddedLoopHead, 20},
                                           RunCase{"NearlyFullStack", &nearlyFullStack, 30},
                                           RunCase{"CounterOutsideTheVariables", &counterOutsideTheVariables, 40},
                                           RunCase{"BoundVariables", &boundVariables, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodedRunTest, APageReplacedIsReadAnew) {
  // The same buffer holds one page, then another with different commands
  // at the same offsets; what was decoded from the first is not used.
  DecoderFixture decoding;
  DecoderFixture plain;
  plain.reader().setDecoding(false);
  Page first;
  first.op({'!', 0x81, 0x81, 0x41, 0x79, 0x7F}).op({'@'}).address(8);
  Page second;
  second.op({'!', 0x82, 0x81, 0x42, 0x77, 0x7F}).op({'{', 0x40, 0x7F}).address(8);
  std::vector<uint8_t> buffer;
  buffer.reserve(64);  // both pages at the same address
  buffer = first.bytes;
  for (DecoderFixture* f : {&decoding, &plain}) f->reader().usePage(buffer.data(), static_cast<int32_t>(buffer.size()), 1);
  for (DecoderFixture* f : {&decoding, &plain}) f->reader().setPosition(8);
  EXPECT_EQ(expectLockstep(decoding, plain, 20, "first page"), 20);
  EXPECT_EQ(decoding.var(1), 10);
  buffer = second.bytes;
  for (DecoderFixture* f : {&decoding, &plain}) {
    f->reader().usePage(buffer.data(), static_cast<int32_t>(buffer.size()), 1);
    f->reader().setPosition(8);
  }
  EXPECT_EQ(expectLockstep(decoding, plain, 20, "second page"), 20);
  EXPECT_EQ(decoding.var(2), 20);
}

// The shapes run without the stack give the general evaluator's result at
// the edges of the 16-bit range, for every operator: variable with
// variable, variable with a long constant, and the loop head's counting
// (which wraps around where the operators saturate).
TEST(DecodedRunTest, FastShapesGiveTheGeneralResultAtTheEdges) {
  const uint16_t edges[] = {0, 1, 2, 0x3FFF, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
  DecoderFixture decoding;
  DecoderFixture plain;
  plain.reader().setDecoding(false);
  for (uint8_t op = 0x74; op <= 0x7E; ++op) {
    for (uint16_t l : edges) {
      for (uint16_t r : edges) {
        const uint16_t c = r > 0x3FFF ? 0x3FFF : r;
        const std::vector<uint8_t> bytes = page({'!', 0x83, 0x81, 0x82, op, 0x7F,  // v3 = v1 op v2
                                                 '!', 0x84, 0x81, static_cast<uint8_t>(c >> 8),
                                                 static_cast<uint8_t>(c & 0xFF), op, 0x7F});  // v4 = v1 op c
        for (DecoderFixture* f : {&decoding, &plain}) {
          f->load(bytes);
          f->setVar(1, l);
          f->setVar(2, r);
        }
        const std::string what = "op " + std::to_string(op) + " l " + std::to_string(l) + " r " + std::to_string(r);
        EXPECT_EQ(expectLockstep(decoding, plain, 2, what), 2) << what;
      }
    }
  }
  // Counter, limit, direction, step: v1, v2, the constant, v3.
  struct LoopCase {
    uint16_t counter, limit;
    uint8_t direction;
    uint16_t step;
  };
  const LoopCase loops[] = {{0xFFFF, 0xFFFF, 1, 1},  {0xFFFE, 0xFFFF, 1, 1}, {0xFFF0, 0x10, 1, 0x20},
                            {0x8000, 0x7FFF, 1, 0x8000}, {0, 0, 0, 1},        {1, 0, 0, 1},
                            {0xFFFF, 0, 0, 0xFFFF},  {0x7FFF, 0x8000, 0, 0}, {5, 4, 0, 2}};
  for (const LoopCase& c : loops) {
    Page p;
    const uint32_t head = p.here();
    p.op({'<', 1});
    const uint32_t exitAt = p.here();
    p.address(0).op({0x81, 0x7F, 0x82, 0x7F, static_cast<uint8_t>(0x40 + c.direction), 0x7F, 0x83, 0x7F});
    p.op({'>'}).address(head);
    p.patch(exitAt, p.here());
    p.op({'O'});
    // The run ends at the exit: an engine each.
    DecoderFixture loopDecoding;
    DecoderFixture loopPlain;
    loopPlain.reader().setDecoding(false);
    for (DecoderFixture* f : {&loopDecoding, &loopPlain}) {
      f->load(p.bytes);
      f->setVar(1, c.counter);
      f->setVar(2, c.limit);
      f->setVar(3, c.step);
    }
    const std::string what = "loop from " + std::to_string(c.counter) + " to " + std::to_string(c.limit);
    EXPECT_GE(expectLockstep(loopDecoding, loopPlain, 12, what), 1) << what;
  }
}

// Commands run between two pumps go exactly as the same commands run one
// step at a time, up to the same failing command at the page end, with
// the same last command kept; both with coverage (which marks each
// command) and without.
TEST(DecodedRunTest, CommandsBetweenPumpsRunLikeSteps) {
  core::EngineSettings covering;
  covering.coverage = true;
  for (const RunCase& c : {RunCase{"CountingLoop", &countingLoop, 0}, RunCase{"CutAtThePageEnd", &cutAtThePageEnd, 0},
                           RunCase{"OperandsChangeBetweenPasses", &operandsChangeBetweenPasses, 0},
                           RunCase{"PaddedLoopHead", &paddedLoopHead, 0}, RunCase{"BoundVariables", &boundVariables, 0},
                           RunCase{"JumpIntoTheLoopHead", &jumpIntoTheLoopHead, 0},
                           RunCase{"LoopHeadCutAtThePageEnd", &loopHeadCutAtThePageEnd, 0}}) {
    for (const core::EngineSettings& settings : {core::EngineSettings{}, covering}) {
      SCOPED_TRACE(std::string(c.name) + (settings.coverage ? " with coverage" : ""));
      auto* make = c.page;
      DecoderFixture quiet("", 0, settings);
      DecoderFixture plain;
      plain.reader().setDecoding(false);
      quiet.load(make());
      plain.load(make());
      bool going = true;
      for (int i = 0; i < 300 && going; ++i) going = plain.step();
      const uint64_t steps = plain.runControl().steps();
      // A run between pumps that stops early for the attention word is run
      // again; one that must end gets one command more than were counted,
      // for a failing read that counts none.
      uint8_t quietGoing = 1;
      for (int runs = 0; runs < 1000 && quietGoing != 0 && (!going || quiet.runControl().steps() < steps); ++runs) {
        platform::attention().lower();
        const auto left = static_cast<uint32_t>(steps - quiet.runControl().steps());
        quietGoing = quiet.decoder().runQuiet(left + (going ? 0 : 1));
      }
      EXPECT_EQ(quiet.runControl().steps(), steps);
      EXPECT_EQ(quiet.runControl().reason(), plain.runControl().reason());
      EXPECT_EQ(stateOf(quiet, quietGoing != 0), stateOf(plain, going));
      EXPECT_EQ(quiet.decoder().coverage().lastPage(), plain.decoder().coverage().lastPage());
      EXPECT_EQ(quiet.decoder().coverage().lastAt(), plain.decoder().coverage().lastAt());
    }
  }
}

// A step limit ends a run between pumps at that very step, wherever it
// falls among the commands run between two pumps: the run stops as the
// same run stepped command by command does.
TEST(DecodedRunTest, TheStepLimitEndsARunBetweenPumpsAtItsStep) {
  core::EngineSettings covering;
  covering.coverage = true;
  for (const uint64_t limit : {1, 2, 3, 4, 57, 58, 59}) {
    for (const core::EngineSettings& settings : {core::EngineSettings{}, covering}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + (settings.coverage ? " with coverage" : ""));
      DecoderFixture quiet("", limit, settings);
      DecoderFixture stepped("", limit);
      quiet.load(operandsChangeBetweenPasses());
      stepped.load(operandsChangeBetweenPasses());
      bool going = true;
      while (going) going = stepped.step();
      uint8_t quietGoing = 1;
      for (int runs = 0; runs < 1000 && quietGoing != 0; ++runs) {
        platform::attention().lower();
        quietGoing = quiet.decoder().runQuiet(runs % 2 == 0 ? 1000 : 5);
      }
      EXPECT_EQ(stepped.runControl().reason(), host::EndReason::MaxSteps);
      EXPECT_EQ(quiet.runControl().reason(), host::EndReason::MaxSteps);
      EXPECT_EQ(quiet.runControl().steps(), limit);
      EXPECT_EQ(stateOf(quiet, false), stateOf(stepped, false));
    }
  }
}

}  // namespace
}  // namespace vantor::testing
