// vantor36: runs a game from its directory (or from the volumes named by a
// configuration key), in a window or headless.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/application.h"
#include "core/end_state.h"
#include "core/game_settings.h"
#include "core/run_options.h"
#include "core/wait_answers.h"
#include "platform/backend.h"
#include "platform/config_folder.h"
#include "platform/headless/script.h"
#include "platform/png_file.h"
#include "platform/signals.h"
#include "platform/program_path.h"

namespace {

namespace fs = std::filesystem;
using vantor::core::RunOptions;

std::string absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path result = fs::absolute(path, ec);
  return ec ? path : result.lexically_normal().string();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// The visible image as RGB: black 640 × 400 when nothing was shown.
bool writeScreenshot(const std::string& path, const std::vector<uint32_t>& pixels, vantor::platform::Size size) {
  if (size.width <= 0 || size.height <= 0 || pixels.size() < static_cast<size_t>(size.width * size.height)) {
    size = {640, 400};
    return vantor::platform::writeRgbPng(path, size.width, size.height,
                                         std::vector<uint8_t>(static_cast<size_t>(640 * 400 * 3), 0));
  }
  return vantor::platform::writeXrgbPng(path, size.width, size.height, pixels);
}

// Room kept for the last resort below: under a shortage, opening the end
// state file needs memory too.
std::atomic<char*> lastResortRoom{nullptr};

// The last resort, for what could not be handled where it happened (an
// allocation that failed, say): the end state says so, with as little
// memory as can be.
void writeInternalErrorState(const std::string& path) {
  delete[] lastResortRoom.exchange(nullptr);
  if (path.empty()) return;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs("{\"reason\":\"internal-error\",\"steps\":0,\"time_ms\":0,\"message_boxes\":[]}\n", file);
    std::fclose(file);
  }
}

// The end state file of this run, for the last resort below; set once the
// command line is read, before any other thread starts.
const std::string* lastResortStateOut = nullptr;

// An exception that no thread caught (an allocation that failed in a
// sound or effect thread, say) ends the run as the last resort in main
// does, with the end state, instead of aborting without one.
[[noreturn]] void endOnUncaughtException() {
  const char* what = "an exception nothing caught";
  try {
    if (std::exception_ptr error = std::current_exception()) std::rethrow_exception(error);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  std::fprintf(stderr, "vantor36: internal error: %s\n", what);
  if (lastResortStateOut != nullptr) writeInternalErrorState(*lastResortStateOut);
  std::_Exit(1);
}

// A file an option names must be there: a mistyped path is a bad option,
// not a missing font or SoundFont found out later.
bool readableFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && std::ifstream(path, std::ios::binary).good();
}


// The settings files that apply to this run, in the order they apply: the
// one in the configuration folder, then the game directory's own (the
// directory the command line names, or the current one).
std::vector<fs::path> gameSettingsFiles(const RunOptions& options) {
  std::vector<fs::path> files;
  const std::string configDir =
      options.configDir.empty() ? vantor::platform::defaultConfigFolder() : absolute(options.configDir);
  if (!configDir.empty()) files.push_back(fs::path(configDir) / vantor::core::kGameSettingsFileName);
  std::error_code ec;
  const std::string& game = options.commandLine;
  if (game.empty()) {
    files.push_back(fs::current_path(ec) / vantor::core::kGameSettingsFileName);
  } else if (fs::is_directory(game, ec)) {
    files.push_back(fs::path(absolute(game)) / vantor::core::kGameSettingsFileName);
  }
  return files;
}

// The options the settings files give (before the command line's own). A
// file that is not there is no error; one that is not a regular file or is
// larger than any settings file could be is left out with a warning.
RunOptions readGameSettings(const RunOptions& options) {
  RunOptions base;
  constexpr uintmax_t kLargest = 64 * 1024;
  for (const fs::path& path : gameSettingsFiles(options)) {
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargest) {
      std::fprintf(stderr, "vantor36: warning: %s is not a settings file (left out)\n", path.c_str());
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> warnings;
    vantor::core::applyGameSettings(text, path.parent_path().string(), path.string(), base, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "vantor36: warning: %s\n", warning.c_str());
  }
  for (std::string* named : {&base.engine.soundFont, &base.fontGothic, &base.fontMincho}) {
    if (!named->empty() && !readableFile(*named)) {
      std::fprintf(stderr, "vantor36: warning: %s, named in a settings file, cannot be read (left out)\n",
                   named->c_str());
      named->clear();
    }
  }
  return base;
}

// main without the last resort; `stateOut` is the end state's path as soon
// as it is known.
int run(int argc, char** argv, std::string& stateOut) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<RunOptions> parsed = vantor::core::parseRunOptions(args, error);
  if (!parsed) {
    std::fprintf(stderr, "vantor36: %s\n%s", error.c_str(), vantor::core::usageText());
    return 2;
  }
  if (parsed->help) {
    std::fputs(vantor::core::usageText(), stdout);
    return 0;
  }
  if (parsed->version) {
    std::printf("vantor36 %s\n", parsed->engine.variant == vantor::core::Variant::V314a ? "3.14a" : "3.14");
    return 0;
  }
  // The game's settings file first, the command line over it.
  parsed = vantor::core::parseRunOptions(args, error, readGameSettings(*parsed));
  if (!parsed) {
    std::fprintf(stderr, "vantor36: %s\n", error.c_str());
    return 2;
  }
  RunOptions options = *parsed;
  if (options.answers.limit > 0 && !vantor::platform::virtualKeyFromName(options.answers.leaveKey)) {
    std::fprintf(stderr, "vantor36: --answer-leave-key %s: not a key name of the input script\n",
                 options.answers.leaveKey.c_str());
    return 2;
  }
  const std::pair<const char*, const std::string*> named[] = {{"--script", &options.scriptPath},
                                                               {"--soundfont", &options.engine.soundFont},
                                                               {"--font-gothic", &options.fontGothic},
                                                               {"--font-mincho", &options.fontMincho}};
  for (const auto& [option, path] : named) {
    if (!path->empty() && !readableFile(*path)) {
      std::fprintf(stderr, "vantor36: %s %s: no such file, or it cannot be read\n", option, path->c_str());
      return 2;
    }
  }
  // Paths of ours are fixed before the game directory becomes current.
  options.scriptPath = absolute(options.scriptPath);
  options.stateOut = absolute(options.stateOut);
  stateOut = options.stateOut;
  options.screenshotOut = absolute(options.screenshotOut);
  options.coverageOut = absolute(options.coverageOut);
  options.configDir = options.configDir.empty() ? vantor::platform::defaultConfigFolder() : absolute(options.configDir);
  if (options.configDir.empty()) {
    std::fprintf(stderr, "vantor36: warning: neither XDG_CONFIG_HOME nor HOME is an absolute path; "
                         "the configuration is kept for this run only (--config-dir names a folder)\n");
  }
  options.engine.saveDirectory = absolute(options.engine.saveDirectory);
  if (!options.engine.saveDirectory.empty()) {
    // Made when missing, so a first run can name the folder its saves go to.
    std::error_code ec;
    fs::create_directories(options.engine.saveDirectory, ec);
    if (!fs::is_directory(options.engine.saveDirectory, ec)) {
      std::fprintf(stderr, "vantor36: --save-dir %s: not a folder, and none can be made there\n",
                   options.engine.saveDirectory.c_str());
      return 2;
    }
  }

  vantor::platform::BackendOptions backendOptions;
  backendOptions.configDir = options.configDir;
  backendOptions.virtualClock = options.virtualClock.value_or(options.headless);
  backendOptions.scale = options.scale;
  backendOptions.fit = options.fit;
  backendOptions.linearFilter = options.linearFilter;
  backendOptions.renderer = options.renderer;
  backendOptions.fullScreen = options.engine.fullScreen.value_or(false);
  backendOptions.scriptPath = options.scriptPath;
  backendOptions.fontGothic = absolute(options.fontGothic);
  backendOptions.fontMincho = absolute(options.fontMincho);
  backendOptions.programDirectory = vantor::platform::programDirectory(argv[0]);
  backendOptions.mute = options.engine.mute;
  backendOptions.soundFont = absolute(options.engine.soundFont);
  backendOptions.midiGain = options.engine.midiGain;

  std::unique_ptr<vantor::platform::Backend> backend =
      options.headless ? vantor::platform::makeHeadlessBackend(backendOptions, error)
                       : vantor::platform::loadSdlBackend(backendOptions, error);
  if (!backend) {
    std::fprintf(stderr, "vantor36: %s\n", error.c_str());
    if (!options.stateOut.empty()) {
      writeFile(options.stateOut, "{\"reason\":\"init-failed\",\"steps\":0,\"time_ms\":0,\"message_boxes\":[]}\n");
    }
    return 1;
  }
  vantor::platform::Platform& platform = backend->platform();
  vantor::host::RunControl run(platform.clock.ticks(), options.maxSteps, options.maxTimeMs);

  auto inspect = [&](vantor::core::Application* application) {
    backend->setScriptRefill({});  // the application it asks goes away after this
    vantor::core::ScenarioDecoder* decoder = application != nullptr ? application->decoder() : nullptr;
    if (!options.stateOut.empty()) {
      vantor::core::EndStateInput input;
      input.run = &run;
      input.nowTick = platform.clock.ticks();
      input.decoder = decoder;
      input.boxes = &backend->boxes();
      input.codec = &platform.codec;
      if (options.answers.limit > 0) input.answered = &backend->refilledScript();
      if (!writeFile(options.stateOut, vantor::core::endStateJson(input))) {
        std::fprintf(stderr, "vantor36: cannot write %s\n", options.stateOut.c_str());
      }
    }
    if (!options.coverageOut.empty()) {
      const std::string coverage = decoder != nullptr ? decoder->coverage().json() : std::string("{}\n");
      if (!writeFile(options.coverageOut, coverage)) {
        std::fprintf(stderr, "vantor36: cannot write %s\n", options.coverageOut.c_str());
      }
    }
    if (!options.screenshotOut.empty()) {
      if (decoder != nullptr && decoder->hostWindow().lastImageLost()) {
        std::fprintf(stderr, "vantor36: no screenshot: there was not enough memory to keep the last image\n");
        return;
      }
      try {
        std::vector<uint32_t> pixels;
        vantor::platform::Size size;
        if (decoder != nullptr) size = decoder->hostWindow().lastImage(pixels);
        if (!writeScreenshot(options.screenshotOut, pixels, size)) {
          std::fprintf(stderr, "vantor36: cannot write %s\n", options.screenshotOut.c_str());
        }
      } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vantor36: no screenshot: not enough memory to write it\n");
      }
    }
  };
  vantor::core::WaitAnswers answers(options.answers);
  auto created = [&](vantor::core::Application& application) {
    if (options.answers.limit == 0) return;
    backend->setScriptRefill([&answers, &application](vantor::platform::AwaitedInput awaited) -> std::string {
      const vantor::core::ScenarioDecoder* decoder = application.decoder();
      return decoder != nullptr ? answers.next(*decoder, awaited) : std::string();
    });
  };
  return vantor::core::runEntryPoint(platform, run, options.engine, options.commandLine, !options.headless, inspect,
                                     created);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: from here on a signal ends the run cleanly, at any moment.
  vantor::platform::installSignalHandling();
  std::string stateOut;
  lastResortStateOut = &stateOut;
  lastResortRoom = new char[64 << 10];
  std::set_terminate(endOnUncaughtException);
  try {
    return run(argc, argv, stateOut);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantor36: internal error: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "vantor36: internal error\n");
  }
  writeInternalErrorState(stateOut);
  return 1;
}
