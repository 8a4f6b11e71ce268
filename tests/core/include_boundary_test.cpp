// The engine reaches the system only through src/platform/: no other
// folder of src/ includes the headers of the libraries and the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(IncludeBoundaryTest, OnlyThePlatformLayerIncludesSystemHeaders) {
  const std::regex forbidden(
      R"(^\s*#\s*include\s*[<"](SDL|imgui|ft2build|freetype|fontconfig|fluidsynth|sndfile|iconv|unistd|fcntl|dirent|pthread|spawn|poll|dlfcn|termios|pwd|sys/|netinet/|arpa/|netdb)[^>"]*[>"])");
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
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
