// Where a run without --config-dir keeps registry.reg; the settings files
// in the configuration folder and the game directory.
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// The XDG rules call for absolute paths, so a relative value counts as unset and the folder falls
// back to .config under HOME.
TEST(ConfigFolderRunTest, ARelativeXdgConfigHomeIsIgnored) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n    O\n");
  fs::create_directories(work / "cwd");
  fs::create_directories(work / "home");
  // env sets the variables for the child alone. The working directory is kept apart from the game
  // and from HOME, so a relative path resolved against either directory would leave a folder that
  // the checks below find.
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

// With HOME relative as well there is no usable place left. The run still ends normally; it says
// that the registry is kept in memory for this run and creates nothing.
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

TEST(ConfigFolderRunTest, BothSettingsFilesAreReadAndWhatCannotBeUsedIsNamed) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n    O\n");
  fs::create_directories(work / "config");
  writeFile(work / "config" / "vantor36.ini", "midi_gain = 0.5\ncolour = red\n");
  writeFile(fs::path(game) / "vantor36.ini", "[vantor36]\nscale = 99\nfont_gothic = no-such.ttf\n");
  const HeadlessRun run = runHeadless(work, game, {});
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  const std::string& err = run.program.err;
  EXPECT_NE(err.find((work / "config" / "vantor36.ini").string() + ":2: unknown key 'colour'"), std::string::npos)
      << err;
  EXPECT_NE(err.find(game + "/vantor36.ini:2: scale takes a number"), std::string::npos) << err;
  EXPECT_NE(err.find(game + "/no-such.ttf, named in a settings file, cannot be read"), std::string::npos) << err;
}

TEST(ConfigFolderRunTest, ASettingsFileThatIsNotARegularFileIsLeftOut) {
  TempDir work;
  const std::string game = buildGame(work, "page 1\n    O\n");
  // Opening a FIFO for reading normally blocks until something opens it for writing, so the file
  // type has to be checked before the open or the run would hang.
  ASSERT_EQ(::mkfifo((fs::path(game) / "vantor36.ini").c_str(), 0600), 0);
  const HeadlessRun run = runHeadless(work, game, {});
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_NE(run.program.err.find("is not a settings file"), std::string::npos) << run.program.err;
}

}  // namespace
}  // namespace vantor::testing
