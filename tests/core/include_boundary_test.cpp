// The engine reaches the system only through src/platform/: no other
// folder of src/ includes the headers of the libraries and the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(IncludeBoundaryTest, OnlyThePlatformLayerIncludesSystemHeaders) {
  const std::regex forbidden(
      R"(^\s*#\s*include\s*([<"](SDL|imgui|ft2build|freetype|fontconfig|fluidsynth|sndfile|png\.h|iconv|csignal|signal\.h|unistd|fcntl|dirent|pthread|spawn|poll|dlfcn|termios|pwd|grp|sched|semaphore|syslog|glob\.h|wordexp|utime|sys/|netinet/|arpa/|netdb|ifaddrs)|<net/)[^>"]*[>"])");
  // What no header can turn into a compile error: the system's own files.
  const std::regex systemPath(R"("/(proc|sys|dev)/)");
  const fs::path src = fs::path(VANTOR_SOURCE_DIR) / "src";
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    if (*relative.begin() == "platform") continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      EXPECT_FALSE(std::regex_search(line, forbidden)) << relative.string() << ":" << number << ": " << line;
      EXPECT_FALSE(std::regex_search(line, systemPath)) << relative.string() << ":" << number << ": " << line;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The layers, bottom up; a folder includes only its own headers and those
// of the layers below it (the subsystems of one rank not each other's).
TEST(IncludeBoundaryTest, IncludesPointDownTheLayers) {
  const std::map<std::string, int> rank = {
      {"platform", 0}, {"archive", 1}, {"script", 2}, {"host", 3}, {"graphics", 4}, {"sound", 4},
      {"net", 4},      {"text", 5},    {"input", 6},  {"saves", 6},  {"core", 7},
  };
  const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  const fs::path src = fs::path(VANTOR_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;  // src/main.cpp
    const auto self = rank.find(relative.begin()->string());
    if (self == rank.end()) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include)) continue;
      const std::string folder = match[1];
      const auto target = rank.find(folder);
      if (target == rank.end() || folder == self->first) continue;
      EXPECT_LT(target->second, self->second) << relative.string() << ": " << line;
    }
  }
}

}  // namespace
