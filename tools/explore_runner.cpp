/*
 * Carries out a replay by starting the engine as a child process and gathering the files it leaves
 * behind. runEngineOnce writes the script into a folder named by the serial, builds the arguments,
 * waits for the child and reads the state, coverage and stderr back into a RunOutcome. Worker
 * threads may run it side by side, which works because each serial has its own folder; reusing one
 * would mix the files of two runs. The other public functions prepare for runs by finding the
 * engine, making a private folder and mirroring the game.
 */
#include "tools/explore_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/save_format.h"
#include "platform/program_path.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits this process's environment.
extern char** environ;

namespace vantor::tools {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so callers have to check what
// they parse from it.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parts of the end state the explorer keeps; the variables alone are
// 65 537 numbers, and their digest says what it needs of them.
void trimState(Json& state) {
  // The variables_digest entry has to stay, because the search compares menus by it. Erasing a key
  // that is absent does nothing.
  for (const char* heavy : {"variables", "arrays", "strings", "strings_hex", "palette", "call_stack"}) {
    state.object.erase(heavy);
  }
}

std::map<int, std::vector<int>> coverageOf(const Json& json) {
  std::map<int, std::vector<int>> out;
  for (const auto& [page, list] : json.object) {
    // JSON keys are strings, so "12" becomes page 12. The entry is made even for an empty list,
    // and such a page later counts as reached.
    std::vector<int>& positions = out[std::atoi(page.c_str())];
    for (const Json& at : list.array) positions.push_back(static_cast<int>(at.integer()));
  }
  return out;
}

// Spawns `argv` with stdin from /dev/null, stdout discarded and stderr
// into `errPath`; the exit status, or -1 when it could not be started or
// did not exit.
int spawnAndWait(const std::vector<std::string>& args, const std::string& errPath, std::string& problem) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn takes pointers to writable strings. The pointers are collected only after the copy
  // is complete, and the copies must outlive the spawn and stay unresized, or the pointers would
  // dangle.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The result is the error number itself, not -1 with errno. The first argument is used as a
  // path; PATH is not searched.
  const int rc = posix_spawn(&pid, copies[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    problem = "cannot start " + args[0] + ": " + std::strerror(rc);
    return -1;
  }
  int status = 0;
  // A signal to this process can interrupt the wait, so EINTR means waiting again; giving up there
  // would leave the child unreaped.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      problem = "lost the engine process";
      return -1;
    }
  }
  if (WIFSIGNALED(status)) {
    problem = "the engine was ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the file starts as every save file does.
bool isSaveFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(archive::kSaveIdentification.size() + 1, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in.gcount() == static_cast<std::streamsize>(head.size()) &&
         head.compare(0, archive::kSaveIdentification.size(), archive::kSaveIdentification) == 0 && head.back() == 0;
}

}  // namespace

// started turns true only at the very end, so every early return reads as a failed run, which the
// search records as an engine-error path with the problem as its text.
RunOutcome runEngineOnce(const EngineRunSettings& settings, const std::vector<std::string>& script, uint64_t answers,
                         uint64_t serial) {
  RunOutcome outcome;
  const fs::path dir = fs::path(settings.workDir) / std::to_string(serial);
  // The error code is not looked at here. Without the folder the script cannot be written, and
  // that is what gets reported.
  std::error_code ec;
  fs::create_directories(dir / "config", ec);
  fs::create_directories(dir / "saves", ec);
  {
    std::ofstream out(dir / "input.script", std::ios::binary | std::ios::trunc);
    for (const std::string& line : script) out << line << '\n';
    if (!out) {
      outcome.problem = "cannot write the input script in " + dir.string();
      return outcome;
    }
  }
  const std::string statePath = (dir / "state.json").string();
  const std::string coveragePath = (dir / "coverage.json").string();
  const std::string shotPath = (dir / "shot.png").string();
  std::vector<std::string> args = {settings.engine,
                                   "--headless",
                                   "--script",
                                   (dir / "input.script").string(),
                                   "--state-out",
                                   statePath,
                                   "--coverage-out",
                                   coveragePath,
                                   "--screenshot-out",
                                   shotPath,
                                   "--config-dir",
                                   (dir / "config").string(),
                                   "--save-dir",
                                   (dir / "saves").string(),
                                   "--mute"};
  // Zero means that no limit is passed on.
  if (settings.maxSteps != 0) {
    args.push_back("--max-steps");
    args.push_back(std::to_string(settings.maxSteps));
  }
  if (settings.maxTimeMs != 0) {
    args.push_back("--max-time");
    args.push_back(std::to_string(settings.maxTimeMs));
  }
  // The search passes what is left of the path's waits: with a maximum of 200 and 180 used, 20. At
  // 0 the answer options are left out altogether.
  if (answers != 0) {
    for (const std::string& arg : {std::string("--answer-waits"), std::to_string(answers),
                                   std::string("--answer-text"), settings.answers.text,
                                   std::string("--answer-number"), std::to_string(settings.answers.number),
                                   std::string("--answer-key-repeats"), std::to_string(settings.answers.keyRepeats),
                                   std::string("--answer-leave-key"), settings.answers.leaveKey}) {
      args.push_back(arg);
    }
  }
  // The game directory is the positional argument; "--" is not an option
  // the engine knows, so a directory named like an option is made ./-x.
  std::string game = settings.game;
  if (!game.empty() && game[0] == '-') game = "./" + game;
  args.push_back(game);
  const std::string errPath = (dir / "stderr.txt").string();
  const int status = spawnAndWait(args, errPath, outcome.problem);
  // Read before the status is checked, so that a run that failed still carries what the engine
  // said.
  outcome.errorOutput = readWhole(errPath);
  // Only -1 ends the run here. A nonzero exit status goes on, because the engine may still have
  // written an end state that tells why the path ended.
  if (status < 0) return outcome;
  auto state = parseJson(readWhole(statePath));
  if (!state || state->kind != Json::Kind::Object) {
    outcome.problem = "the engine wrote no end state (exit status " + std::to_string(status) + ")";
    return outcome;
  }
  outcome.state = std::move(*state);
  trimState(outcome.state);
  // Coverage is optional: if it cannot be parsed it stays empty, and the run still counts as
  // started.
  if (auto coverage = parseJson(readWhole(coveragePath))) outcome.coverage = coverageOf(*coverage);
  if (fs::exists(shotPath, ec)) outcome.screenshot = shotPath;
  outcome.started = true;
  return outcome;
}

std::string engineBesideThisProgram(const char* argv0) {
  const std::string folder = platform::programDirectory(argv0);
  if (folder.empty()) return "";
  const fs::path engine = fs::path(folder) / "vantor36";
  // Besides existing, the file has to be executable by this user; otherwise the result is empty.
  return ::access(engine.c_str(), X_OK) == 0 ? engine.string() : "";
}

bool mirrorGameWithoutSaves(const std::string& game, const std::string& mirror, std::vector<std::string>& leftOut,
                            std::string& problem) {
  std::error_code ec;
  // The links need absolute targets, since a relative one would be resolved from the mirror folder
  // instead of the current directory.
  const fs::path source = fs::absolute(game, ec);
  // create_directory also returns false, without an error code, when the folder already exists, so
  // the mirror must be new. The message then carries no reason.
  if (ec || !fs::create_directory(mirror, ec)) {
    problem = "cannot make " + mirror + (ec ? ": " + ec.message() : "");
    return false;
  }
  fs::directory_iterator entries(source, ec);
  for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
    const fs::path& path = entries->path();
    // Only the top level is examined; a subfolder is linked as a whole. The file type test follows
    // links, so a link to a save file is left out too.
    if (entries->is_regular_file(ec) && isSaveFile(path)) {
      leftOut.push_back(path.filename().string());
      continue;
    }
    fs::create_symlink(path, fs::path(mirror) / path.filename(), ec);
  }
  if (ec) {
    problem = "cannot mirror " + game + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified, so sorting keeps the list the same from run to run.
  std::sort(leftOut.begin(), leftOut.end());
  return true;
}

std::string makePrivateFolder(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / (prefix + ".XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so the pattern itself becomes the folder's
  // name and is what gets returned. The error code is tested first, so nothing is created when
  // there is no temporary path.
  if (ec || ::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

}  // namespace vantor::tools
