// Where a run without --config-dir keeps registry.reg.
#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

TEST(ConfigFolderRunTest, ARelativeXdgConfigHomeIsIgnored) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n    O\n");
  fs::create_directories(work / "cwd");
  fs::create_directories(work / "home");
  const ProgramResult result = runProgram(
      "/usr/bin/env",
      {"XDG_CONFIG_HOME=relative-config", "HOME=" + (work / "home").string(), VANTOR_BINARY, "--headless", game},
      work / "cwd");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(work / "home" / ".config" / "vantor36" / "registry.reg"));
  EXPECT_FALSE(fs::exists(work / "cwd" / "relative-config"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "relative-config"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "registry.reg"));
}

TEST(ConfigFolderRunTest, WithoutAnAbsoluteFolderNothingIsWritten) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n    O\n");
  const ProgramResult result =
      runProgram("/usr/bin/env", {"-u", "XDG_CONFIG_HOME", "HOME=relative-home", VANTOR_BINARY, "--headless", game},
                 work.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("kept for this run only"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(work / "relative-home"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "relative-home"));
  EXPECT_FALSE(fs::exists(fs::path(game) / "registry.reg"));
}

}  // namespace
}  // namespace vantor::testing
