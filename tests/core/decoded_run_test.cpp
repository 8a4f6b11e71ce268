// Whole commands through the decoded path: an engine that keeps what it
// decoded runs step for step like one reading every byte, wherever jumps
// land, wherever a page ends and whenever a page is replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
                                           RunCase{"LoopHeadCutAtThePageEnd", &loopHeadCutAtThePageEnd, 10}),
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

}  // namespace
}  // namespace vantor::testing
