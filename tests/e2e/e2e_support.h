// Building a game directory and running it headless.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/game_builder.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::testing {

// Built with AddressSanitizer: the engine runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct HeadlessRun {
  ProgramResult program;
  Json state;
};

// Runs vantor36 --headless on `gameDir` with `extra` options; the state file
// is parsed into `state` (Null when it was not written).
inline HeadlessRun runHeadless(const TempDir& work, const std::string& gameDir, std::vector<std::string> extra,
                               const std::string& script = "") {
  std::vector<std::string> args = {"--headless", "--config-dir", (work / "config").string(), "--state-out",
                                   (work / "state.json").string()};
  if (!script.empty()) {
    writeFile(work / "input.script", script);
    args.push_back("--script");
    args.push_back((work / "input.script").string());
  }
  args.insert(args.end(), extra.begin(), extra.end());
  if (!gameDir.empty()) args.push_back(gameDir);
  HeadlessRun run;
  run.program = runProgram(VANTOR_BINARY, args);
  if (auto parsed = parseJson(readFile(work / "state.json"))) run.state = *parsed;
  return run;
}

inline std::string buildGame(const TempDir& work, const std::string& source, const std::string& name = "game") {
  std::string error;
  std::filesystem::path dir = work / name;
  EXPECT_TRUE(testkit::writeGameFromAssembly(dir, source, "test.vsa", error)) << error;
  return dir.string();
}

}  // namespace vantor::testing
