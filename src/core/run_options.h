// The vantor36 command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "core/wait_answers.h"
#include "platform/window.h"

namespace vantor::core {

struct RunOptions {
  bool headless = false;
  std::string scriptPath;
  std::string stateOut;
  std::string screenshotOut;
  std::string coverageOut;
  uint64_t maxSteps = 0;   // 0: no limit
  uint64_t maxTimeMs = 0;  // 0: no limit
  std::optional<bool> virtualClock;  // default: virtual when headless
  std::string configDir;
  int scale = 0;      // 0: not given
  bool fit = false;   // --scale fit
  std::optional<bool> linearFilter;  // --filter, when given
  platform::RendererChoice renderer = platform::RendererChoice::Auto;  // --renderer
  std::string fontGothic;
  std::string fontMincho;
  EngineSettings engine;
  WaitAnswerSettings answers;  // --answer-*
  // The engine's command line: GAME_DIR or -R=KEY (may be empty).
  std::string commandLine;
  bool help = false;
  bool version = false;
};

// Parses argv[1..] over `base` (what the game's settings file gave); on
// error returns nullopt and sets `error`.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string& error,
                                          const RunOptions& base = {});

const char* usageText();

}  // namespace vantor::core
