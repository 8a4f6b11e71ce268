#include "platform/posix/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(PosixProcess, StartsAndSeesTheEnd) {
  PosixProcess process("");
  auto path = process.findOnSearchPath("true");
  ASSERT_TRUE(path.has_value());
  auto child = process.start(*path);
  ASSERT_NE(child, nullptr);
  while (child->running()) std::this_thread::yield();
  EXPECT_FALSE(child->running());
  EXPECT_EQ(process.start(""), nullptr);
}

TEST(LoggedProcess, NeverRunsAnything) {
  testing::TempDir temp;
  const std::string marker = temp / "ran";
  const std::string script = temp / "prog.sh";
  std::ofstream(script) << "#!/bin/sh\ntouch " << marker << "\n";
  ::chmod(script.c_str(), 0700);
  PosixProcess inner(temp.path());
  LoggedProcess process(inner);
  EXPECT_EQ(process.findOnSearchPath("PROG.SH"), script);
  auto child = process.start(script);
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->running());
  EXPECT_TRUE(process.shellOpen("http://example.invalid/"));
  EXPECT_FALSE(std::ifstream(marker).good());
}

}  // namespace
}  // namespace vantor::platform
