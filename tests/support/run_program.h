// Running vantor36 and vantor-tool from tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vantor::testing {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool timedOut = false;  // killed at the time limit
  std::string out;
  std::string err;
};

// With a time limit (0: none) a program still running at it is killed.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory = {},
                         std::chrono::milliseconds timeLimit = std::chrono::milliseconds(0));

// A fresh directory under the temporary path, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace vantor::testing
