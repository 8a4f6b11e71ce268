// Runs the engine headless for the explorer: one child process per run,
// started with an argument vector (no shell), each in a private folder of
// its own for the script, the end state, the coverage, the screenshot,
// the configuration and the saves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/explore_tree.h"

namespace vantor::tools {

struct EngineRunSettings {
  std::string engine;   // the vantor36 binary
  std::string game;     // the game directory
  std::string workDir;  // private folder for the runs' files
  uint64_t maxSteps = 0;
  uint64_t maxTimeMs = 0;
  platform::DefaultAnswers answers;  // where the script ends (vantor36 --answer-*)
};

// One run with `script`; the files stay in workDir/<serial> until the
// caller removes them (`screenshot` points there).
// The engine answers up to `answers` waits after the script by itself.
RunOutcome runEngineOnce(const EngineRunSettings& settings, const std::vector<std::string>& script, uint64_t answers,
                         uint64_t serial);

// Where vantor36 is when it was installed beside this program; empty when
// it cannot be found.
std::string engineBesideThisProgram(const char* argv0);

// A new private folder (mode 0700) under the temporary path; empty on failure.
std::string makePrivateFolder(const std::string& prefix);

// Makes `mirror` (a new folder) the game folder the runs play: a link to
// every file and folder of `game` but its save files. A save lying in the
// game folder would otherwise be found by every run's load, whatever its
// own save folder, and a save of an earlier build of the game resumes
// where that build's commands were. The names left out go to `leftOut`;
// false, saying why in `problem`, when the folder cannot be made.
bool mirrorGameWithoutSaves(const std::string& game, const std::string& mirror, std::vector<std::string>& leftOut,
                            std::string& problem);

}  // namespace vantor::tools
