/*
 * Checks how programs are found and started. A name is looked for in the program's own directory
 * first, in any case, and then along PATH; start() returns a child that can be polled, or null.
 * LoggedProcess passes searches on to a real process object but only pretends to start things.
 */
#include "platform/posix/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/headless/process.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(PosixProcess, FindsTheProgramDirectoryFirstIgnoringCase) {
  testing::TempDir temp;
  std::ofstream(temp / "Quill.Exe") << "";
  PosixProcess process(temp.path());
  EXPECT_EQ(process.findOnSearchPath("QUILL.EXE"), temp / "Quill.Exe");
  EXPECT_EQ(process.findOnSearchPath("NO-SUCH-PROGRAM-HERE.EXE"), std::nullopt);
  EXPECT_TRUE(process.findOnSearchPath("sh").has_value());  // from PATH
}

// The search path's folders are large: they are asked for the name as
// given and in lower case, never listed.
TEST(PosixProcess, OnTheSearchPathFindsTheNameOrItsLowerCase) {
  testing::TempDir temp;
  ::mkdir((temp / "lower").c_str(), 0700);
  ::mkdir((temp / "mixed").c_str(), 0700);
  std::ofstream(temp / "lower" / "helper.exe") << "";
  std::ofstream(temp / "mixed" / "Other.Exe") << "";
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", (std::string(temp / "mixed") + ":" + std::string(temp / "lower")).c_str(), 1);
  // With no program directory, only PATH is searched.
  PosixProcess process("");
  const auto helper = process.findOnSearchPath("HELPER.EXE");
  const auto exact = process.findOnSearchPath("Other.Exe");
  const auto mixed = process.findOnSearchPath("OTHER.EXE");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(helper, temp / "lower" / "helper.exe");
  EXPECT_EQ(exact, temp / "mixed" / "Other.Exe");
  // OTHER.EXE and other.exe are the names tried, and neither is how the file is spelled.
  EXPECT_EQ(mixed, std::nullopt);
}

TEST(PosixProcess, StartsAndSeesTheEnd) {
  PosixProcess process("");
  auto path = process.findOnSearchPath("true");
  ASSERT_TRUE(path.has_value());
  auto child = process.start(*path);
  ASSERT_NE(child, nullptr);
  while (child->running()) std::this_thread::yield();
  // Asking again after the end must give the same answer.
  EXPECT_FALSE(child->running());
  EXPECT_EQ(process.start(""), nullptr);
}

TEST(LoggedProcess, NeverRunsAnything) {
  testing::TempDir temp;
  const std::string marker = temp / "ran";
  const std::string script = temp / "prog.sh";
  // The script would leave a marker file if it ran, so a missing marker is the proof.
  std::ofstream(script) << "#!/bin/sh\ntouch " << marker << "\n";
  ::chmod(script.c_str(), 0700);
  PosixProcess inner(temp.path());
  LoggedProcess process(inner);
  EXPECT_EQ(process.findOnSearchPath("PROG.SH"), script);
  auto child = process.start(script);
  // The caller sees a successful start of a program that has already ended.
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->running());
  EXPECT_TRUE(process.shellOpen("http://example.invalid/"));
  EXPECT_FALSE(std::ifstream(marker).good());
}

}  // namespace
}  // namespace vantor::platform
