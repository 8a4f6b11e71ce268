// vantor-tool explore: every sequence of menu choices of a game, replayed
// headless, with a report of each path.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/explore_report.h"
#include "tools/explore_runner.h"
#include "tools/explore_tree.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int usage(FILE* out, int status) {
  std::fputs(
      "usage: vantor-tool explore GAME_DIR [options]\n"
      "Replays the game headless with every sequence of menu choices and reports each path.\n"
      "  -o, --out DIR        where explore.json, explore.html and shots/ go (default: explore-report)\n"
      "  --script FILE        an input script played first, before exploring\n"
      "  --max-runs N         engine runs in all (default 5000)\n"
      "  --max-steps N        commands per run: a loop without a player wait ends there (default 200000)\n"
      "  --max-time MS        engine time per run (default 3600000)\n"
      "  --max-waits N        waits answered on one path before it is given up (default 200)\n"
      "  --jobs N             runs at once (default: the number of cores)\n"
      "  --text STRING        the answer to text dialogs (default テスト)\n"
      "  --number N           the answer to number dialogs (default 1)\n"
      "  --key-repeats N      Enters at one key wait before it gets the leave key (default 3; 0: never)\n"
      "  --leave-key NAME     that key (default Escape)\n"
      "  --engine PATH        the vantor36 binary (default: the one beside vantor-tool)\n",
      out);
  return status;
}

bool parseCount(const char* text, uint64_t& out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = value;
  return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// Progress on stderr, at most a few lines a second.
class Progress {
 public:
  void update(uint64_t done, uint64_t queued, uint64_t runs, bool last = false) {
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - shown_ < std::chrono::milliseconds(500)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "explore: %llu paths done, %llu queued, %llu runs, %.1f paths/s\n",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(queued),
                 static_cast<unsigned long long>(runs), seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
};

}  // namespace

int runExplore(int argc, char** argv) {
  ExploreSettings settings;
  EngineRunSettings engine;
  engine.maxSteps = 200000;
  engine.maxTimeMs = 3600000;
  settings.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out = "explore-report";
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t n = 0;
    auto count = [&](uint64_t& target) {
      if (!parseCount(value, n)) return false;
      target = n;
      ++i;
      return true;
    };
    if (arg == "-h" || arg == "--help") return usage(stdout, kOk);
    bool ok = true;
    if ((arg == "-o" || arg == "--out") && value) {
      out = argv[++i];
    } else if (arg == "--script" && value) {
      scriptPath = argv[++i];
    } else if (arg == "--engine" && value) {
      engine.engine = argv[++i];
    } else if (arg == "--text" && value) {
      settings.answers.text = argv[++i];
    } else if (arg == "--leave-key" && value) {
      settings.answers.leaveKey = argv[++i];
    } else if (arg == "--max-runs") {
      ok = count(settings.maxRuns) && settings.maxRuns > 0;
    } else if (arg == "--max-steps") {
      ok = count(engine.maxSteps) && engine.maxSteps > 0;
    } else if (arg == "--max-time") {
      ok = count(engine.maxTimeMs) && engine.maxTimeMs > 0;
    } else if (arg == "--max-waits") {
      ok = count(settings.maxWaits);
    } else if (arg == "--jobs") {
      ok = count(n) && n >= 1 && n <= 256;
      settings.jobs = static_cast<int>(n);
    } else if (arg == "--key-repeats") {
      ok = count(n) && n <= 1000000;
      settings.answers.keyRepeats = static_cast<int>(n);
    } else if (arg == "--number") {
      ok = count(n) && n <= 65535;
      settings.answers.number = static_cast<int64_t>(n);
    } else if (arg[0] != '-' && engine.game.empty()) {
      engine.game = arg;
    } else {
      std::fprintf(stderr, "explore: unexpected argument '%s'\n", arg.c_str());
      return usage(stderr, kBadUsage);
    }
    if (!ok) {
      std::fprintf(stderr, "explore: %s needs a number in range\n", arg.c_str());
      return usage(stderr, kBadUsage);
    }
  }
  if (engine.game.empty()) return usage(stderr, kBadUsage);
  if (settings.answers.leaveKey.find_first_of(" \t\r\n#") != std::string::npos || settings.answers.leaveKey.empty()) {
    std::fprintf(stderr, "explore: --leave-key takes a key name\n");
    return kBadUsage;
  }
  if (!scriptPath.empty() && !readLines(scriptPath, settings.prefix)) {
    std::fprintf(stderr, "explore: cannot read %s\n", scriptPath.c_str());
    return kFailed;
  }
  if (engine.engine.empty()) engine.engine = engineBesideThisProgram(argv[0]);
  if (engine.engine.empty()) {
    std::fprintf(stderr, "explore: vantor36 is not beside vantor-tool; name it with --engine\n");
    return kFailed;
  }
  std::error_code ec;
  if (!fs::is_directory(engine.game, ec)) {
    std::fprintf(stderr, "explore: %s is not a directory\n", engine.game.c_str());
    return kFailed;
  }
  fs::create_directories(fs::path(out) / "shots", ec);
  if (ec) {
    std::fprintf(stderr, "explore: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return kFailed;
  }
  engine.workDir = makePrivateFolder("vantor-explore");
  if (engine.workDir.empty()) {
    std::fprintf(stderr, "explore: cannot make a private folder for the runs\n");
    return kFailed;
  }
  // Every run starts with no saves; the report names the game as given.
  const std::string game = engine.game;
  std::vector<std::string> savesLeftOut;
  std::string problem;
  engine.game = (fs::path(engine.workDir) / "game").string();
  if (!mirrorGameWithoutSaves(game, engine.game, savesLeftOut, problem)) {
    std::fprintf(stderr, "explore: %s\n", problem.c_str());
    fs::remove_all(engine.workDir, ec);
    return kFailed;
  }
  for (const std::string& name : savesLeftOut) {
    std::fprintf(stderr, "explore: %s in the game folder is a save; the runs start without it\n", name.c_str());
  }

  Progress progress;
  settings.progress = [&](uint64_t done, uint64_t queued, uint64_t runs) { progress.update(done, queued, runs); };
  engine.answers = settings.answers;
  const RunEngine run = [&](const std::vector<std::string>& script, uint64_t answers, uint64_t serial) {
    RunOutcome outcome = runEngineOnce(engine, script, answers, serial);
    // A run that only reached the next key or dialog is replayed further:
    // its files are not needed.
    const bool passing = outcome.started && outcome.state["reason"].string == "script-exhausted" &&
                         outcome.state["waiting_for"].string != "menu";
    if (passing) {
      std::error_code removeError;
      fs::remove_all(fs::path(engine.workDir) / std::to_string(serial), removeError);
      outcome.screenshot.clear();
    }
    return outcome;
  };

  Report report;
  report.game = game;
  report.result = explore(settings, run);
  progress.update(report.result.paths.size(), 0, report.result.runs, true);
  report.listing = listGame(game);
  analyse(report);
  std::vector<std::string> images(report.result.paths.size());
  report.thumbnails.resize(report.result.paths.size());
  for (size_t i = 0; i < report.result.paths.size(); ++i) {
    images[i] = thumbnailPng(report.result.paths[i].last.screenshot);
    if (images[i].empty()) continue;
    const std::string name = "shots/path-" + std::to_string(i + 1) + ".png";
    if (writeText(fs::path(out) / name, images[i])) report.thumbnails[i] = name;
  }
  fs::remove_all(engine.workDir, ec);

  const bool written = writeText(fs::path(out) / "explore.json", reportJson(report)) &&
                       writeText(fs::path(out) / "explore.html", reportHtml(report, images));
  if (!written) {
    std::fprintf(stderr, "explore: cannot write the report in %s\n", out.c_str());
    return kFailed;
  }
  std::printf("%zu paths, %zu findings: %s\n", report.result.paths.size(), report.findings.size(),
              (fs::path(out) / "explore.html").string().c_str());
  return kOk;
}

}  // namespace vantor::tools
