/*
 * Runs programs as child processes and drives a private X server through command-line tools,
 * reading windows and pixels back from what they print or write. XServer::start comes first,
 * because its display number goes into every later command. The tested program is then started as
 * a Child, findWindow polls for its window, and windowGeometry and screenshot inspect it. A Child
 * owns its process through pid_, which is positive only until the process has been reaped; wait
 * and running both reap.
 */
#include "tests/e2e/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace vantor::testing {

namespace fs = std::filesystem;

// An unset PATH counts as empty, and empty entries are skipped, so the current directory is not
// searched through them.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::optional<std::string> missingTool(const std::vector<std::string>& tools) {
  for (const std::string& tool : tools) {
    if (!onPath(tool)) return tool;
  }
  return std::nullopt;
}

// Gives standard output only. The exit status is dropped, so a command that fails silently looks
// like one that found nothing, and callers must judge by the text.
std::string runShell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool Child::start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  const posix_spawn_file_actions_t* actions) {
  auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // An inherited variable is dropped when extraEnv names it: with DISPLAY=:5 given, an inherited
    // DISPLAY=:0 must go, or the child would have two entries and could read the old one.
    bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                [&](const std::string& extra) { return name(extra) == name(*e); });
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv;
  // These pointers borrow the strings of `args` and `env`, so neither vector may change before the
  // spawn. `args` needs at least the program name.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  return posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), envp.data()) == 0;
}

// Exit code 3 gives 3; death by SIGTERM (15) gives 143. Empty means a timeout, with the child left
// alive, or no child to wait for. The status is handed out once, and not at all if running()
// reaped the child first.
std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
  auto deadline = SteadyClock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Checked after waitpid, so even a zero timeout looks at the child once.
    if (SteadyClock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool Child::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void Child::signal(int number) {
  // The guard matters once pid_ is -1: kill would then signal every process it is permitted to.
  if (pid_ > 0) ::kill(pid_, number);
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool XServer::start(const std::string& screen) {
  // The server picks a free display and tells us its number.
  int fds[2];
  if (::pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end is closed before the write end is copied to 3. If the read end itself is
  // descriptor 3, the other order would close the fresh copy.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  bool started =
      server_.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  auto deadline = SteadyClock::now() + std::chrono::seconds(20);
  while (started && number.find('\n') == std::string::npos && SteadyClock::now() < deadline) {
    // Waits in slices of 200 ms so that the deadline is still checked while the server is silent.
    if (::poll(&readable, 1, 200) <= 0) continue;
    char c;
    // With the parent's write end closed, a server that dies ends the pipe, and the read stops the
    // loop at once instead of after 20 seconds.
    if (::read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(fds[0]);
  // The newline proves the number is complete; without it the 1 of 12 could pass for a display.
  // "12\n" becomes ":12".
  if (number.find('\n') == std::string::npos) return false;
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

// A field whose line is absent keeps its default, so a window that has gone is no error here. The
// header keeps its quotation marks.
Geometry windowGeometry(const std::string& display, const std::string& id) {
  Geometry geometry;
  std::string info = runShell("DISPLAY=" + display + " xwininfo -id " + id + " 2>/dev/null");
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Absolute upper-left X:\\s+(-?\\d+)"))) geometry.x = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Absolute upper-left Y:\\s+(-?\\d+)"))) geometry.y = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Width:\\s+(\\d+)"))) geometry.width = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Height:\\s+(\\d+)"))) geometry.height = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Window id: \\S+ (\"[^\"]*\")"))) geometry.header = m[1];
  return geometry;
}

std::string findWindow(const std::string& display, const std::string& name, std::chrono::milliseconds timeout,
                       Child& owner) {
  std::string id;
  waitUntil(timeout, [&] {
    std::istringstream found(runShell("DISPLAY=" + display + " xdotool search --name '" + name + "' 2>/dev/null"));
    std::getline(found, id);
    // Gives up early when the owner has ended, leaving the id empty. With several matches the
    // first line wins.
    return !id.empty() || !owner.running();
  });
  return id;
}

std::optional<RgbImage> screenshot(const std::string& display, const std::string& ppmPath) {
  runShell("DISPLAY=" + display + " import -window root -depth 8 ppm:" + ppmPath + " 2>/dev/null");
  std::ifstream in(ppmPath, std::ios::binary);
  std::string magic;
  int maxval = 0;
  RgbImage image;
  in >> magic >> image.width >> image.height >> maxval;
  if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  // Takes exactly the one whitespace byte after the header. Skipping more could swallow pixels
  // whose value is 10 or 32; skipping none would shift every colour by a byte.
  in.get();
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.rgb.size())) return std::nullopt;
  return image;
}

}  // namespace vantor::testing
