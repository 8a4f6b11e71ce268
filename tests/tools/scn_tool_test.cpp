// vantor-tool scn, run as a program: exit codes, files and output.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/game_builder.h"
#include "testkit/scenario_assembler.h"
#include "tests/support/run_program.h"

namespace vantor::testkit {
namespace {

using vantor::testing::runProgram;
using vantor::testing::TempDir;
using vantor::testing::writeFile;

constexpr const char* kSource =
    "page 1\n"
    "    ! v1, 3\n"
    "    ~ call 2, entry\n"
    "    O\n"
    "page 2\n"
    "entry:\n"
    "    ~ return v1 * 2\n";

// Pages are compared rather than text, because the listing names labels by offset and would not
// match the source. The disassembler is given the directory first and then the ADISK.QRC file
// itself, this time with a page number that limits the output to that page.
TEST(ScnTool, AssemblesIntoAGameDirectoryAndDisassemblesBack) {
  TempDir dir;
  writeFile(dir / "game.vsa", kSource);
  auto assembled = runProgram(VANTOR_TOOL, {"scn", "asm", (dir / "game.vsa").string(), "-o", (dir / "game").string()});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  ASSERT_TRUE(std::filesystem::exists(dir / "game" / "ADISK.QRC"));

  auto listing = runProgram(VANTOR_TOOL, {"scn", "disasm", (dir / "game").string()});
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(assembleOrThrow(listing.out), assembleOrThrow(kSource));

  auto one = runProgram(VANTOR_TOOL, {"scn", "disasm", (dir / "game" / "ADISK.QRC").string(), "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out.find("page 1"), std::string::npos);
  EXPECT_NE(one.out.find("~ return v1 * 2"), std::string::npos) << one.out;
}

TEST(ScnTool, PageFiles) {
  TempDir dir;
  writeFile(dir / "game.vsa", kSource);
  auto assembled = runProgram(VANTOR_TOOL, {"scn", "asm", (dir / "game.vsa").string(), "-o", (dir / "pages").string(), "--pages-dir"});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  ASSERT_TRUE(std::filesystem::exists(dir / "pages" / "page0002.bin"));
  auto listing = runProgram(VANTOR_TOOL, {"scn", "disasm", "--page", (dir / "pages" / "page0002.bin").string(), "2"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  // The listing has to declare page 2, or at(2) throws. Page 2 can be assembled alone because it
  // refers to no other page.
  EXPECT_EQ(assembleOrThrow(listing.out).at(2), assembleOrThrow(kSource).at(2));
}

// Status 2 stands for a wrong command line, 1 for a correct one whose work fails, and 0 for
// success, help included.
TEST(ScnTool, ExitCodes) {
  TempDir dir;
  writeFile(dir / "bad.vsa", "page 1\n    ! v1\n");
  const std::string bad = (dir / "bad.vsa").string();
  const std::string out = (dir / "out").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string stderrHas;
  };
  // The rows run in order and share the directory. The "zero" row expects the argument error
  // although no row has assembled a game into out by then. The bad source lacks the second operand
  // on its second line, hence bad.vsa:2.
  const Case cases[] = {
      {{"scn", "--help"}, 0, ""},
      {{"scn", "asm", "--help"}, 0, ""},
      {{"scn", "disasm", "--help"}, 0, ""},
      {{"scn"}, 2, "usage"},
      {{"scn", "frobnicate"}, 2, "unknown verb"},
      {{"scn", "asm", bad}, 2, "usage"},
      {{"scn", "asm", bad, "-o", out, "--what"}, 2, "unexpected argument"},
      {{"scn", "disasm"}, 2, "usage"},
      {{"scn", "disasm", out, "zero"}, 2, "not a page number"},
      {{"scn", "asm", bad, "-o", out}, 1, "bad.vsa:2: expected 2 operands"},
      {{"scn", "asm", (dir / "missing.vsa").string(), "-o", out}, 1, "cannot read"},
      {{"scn", "disasm", dir.path().string()}, 1, "no ADISK.QRC"},
      {{"scn", "disasm", "--page", (dir / "missing.bin").string()}, 1, "cannot read"},
  };
  for (const auto& c : cases) {
    auto result = runProgram(VANTOR_TOOL, c.args);
    // The last argument is printed to tell which row failed, so args must not be empty.
    EXPECT_EQ(result.status, c.status) << c.args.back() << "\n" << result.err;
    EXPECT_NE(result.err.find(c.stderrHas), std::string::npos) << c.args.back() << "\n" << result.err;
  }
  writeFile(dir / "good.vsa", kSource);
  ASSERT_EQ(runProgram(VANTOR_TOOL, {"scn", "asm", (dir / "good.vsa").string(), "-o", out}).status, 0);
  // 9 is a valid page number but the game has only pages 1 and 2, so this is a failure of the
  // work, status 1, and not of usage.
  auto missing = runProgram(VANTOR_TOOL, {"scn", "disasm", out, "9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("page 9 is not in"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace vantor::testkit
