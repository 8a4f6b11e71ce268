// The 'S' commands on assembled pages, on a headless engine without a disc
// and without wave or MIDI entries: what each form reads, what it writes
// when nothing plays, and where it fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/scenario_assembler.h"
#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

using host::EndReason;

struct SoundCommands {
  explicit SoundCommands(const std::string& body) {
    f.load(testkit::assembleOrThrow("page 1\n" + body + "\n    O\n").at(1));
    f.run();
  }
  // True when the run ended on the closing 'O', not on an earlier command.
  bool reachedEnd() {
    return f.runControl().reason() == EndReason::CommandFailed && f.reader().position() == f.reader().end() + 1;
  }
  std::vector<uint16_t> vars(uint16_t from, uint16_t count) {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(f.var(static_cast<uint16_t>(from + i)));
    return out;
  }
  DecoderFixture f;
};

TEST(SoundCommandsTest, NothingPlaysAndNoDisc) {
  SoundCommands c(R"(
    SC v10              ; 999 four times
    SR 0, v20           ; no CD track: 0, 0, 0, 0
    ! v24, 5
    SR 1, v24           ; no music: 0, 1, 0, 0
    SL 3
    SS 2                ; no disc: nothing plays
    SC v30
    SG 2, v40           ; no music answers: 39321
    SU v41, v42         ; no wave: 0, 0
    SO v50              ; the device: 2 channels, volume and left-right volume
    SW v60, 1, 22, 8
    SW v61, 2, 48, 16   ; 48 kHz is no standard format
    SW v62, 3, 44, 16   ; nor are 3 channels
    SP 0, 1             ; entry 0 is refused
    SQ 1, 0, 1
    ST 0
    SM 5                ; no such entry: nothing
)");
  ASSERT_TRUE(c.reachedEnd());
  EXPECT_EQ(c.vars(10, 4), (std::vector<uint16_t>{999, 999, 999, 999}));
  EXPECT_EQ(c.vars(20, 8), (std::vector<uint16_t>{0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(c.vars(30, 4), (std::vector<uint16_t>{999, 999, 999, 999}));
  EXPECT_EQ(c.f.var(40), 39321);
  EXPECT_EQ(c.vars(41, 2), (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(c.vars(50, 6), (std::vector<uint16_t>{2, 3, 0, 0, 0, 0}));
  EXPECT_EQ(c.vars(60, 3), (std::vector<uint16_t>{2, 1, 1}));
}

// Forms that fail by design, and forms whose operands run past the page
// (the pages here have no closing 'O': their last byte is the page end).
TEST(SoundCommandsTest, WhereTheCommandFails) {
  struct Case {
    const char* body;
    int succeeding;  // commands that run before the run ends
  };
  const Case cases[] = {
      {"SF 0, 1\n SF 1, 9", 2},
      {"SF 2, 1", 0},                     // the flag byte must be 0 or 1
      {"SR 2, v1", 0},                    // neither CD nor music
      {"SX 0, 9\n SX 200, 3\n SX 7, 0", 3},  // no such sub-command or line: nothing
      {"bytes 53 43", 0},                 // 'SC' without its variable
      {"bytes 53 50 41 7f", 0},           // 'SP' without its loop count
      {"bytes 53 58 01", 0},              // 'SX' without its sub-command
      {"bytes 53 58 01 01 41 7f", 0},     // 'SX' 1 with one of its three expressions
      {"bytes 53 56 45 7f", 0},           // 'SV' 5 without its variable
      {"bytes 53 56 42 7f", 0},           // 'SV' 2 without its expression
      {"bytes 53 5a 41 7f", 0},           // no 'SZ'
  };
  for (const Case& test : cases) {
    DecoderFixture f;
    f.load(testkit::assembleOrThrow(std::string("page 1\n") + test.body + "\n").at(1));
    EXPECT_EQ(f.run(), test.succeeding) << test.body;
  }
}

// The runs of variables stop at the end of their page.
TEST(SoundCommandsTest, RunsOfVariablesAreCutAtThePageEnd) {
  SoundCommands c(R"(
    DC 1, 3, 1          ; array page 1 of 4 variables
    DS v1, v100, 0, 1   ; v100[i] is its element i
    SC v100[1]          ; 999 into elements 1 to 3, the fourth cut
    SO v100[2]          ; 2 and 3 into elements 2 and 3, the rest cut
)");
  ASSERT_TRUE(c.reachedEnd());
  script::VariableBank& bank = c.f.reader().variables();
  EXPECT_EQ(bank.get({1, 1}), 999);
  EXPECT_EQ(bank.get({1, 2}), 2);
  EXPECT_EQ(bank.get({1, 3}), 3);
}

}  // namespace
}  // namespace vantor::testing
