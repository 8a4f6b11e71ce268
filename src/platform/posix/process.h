// Finding and starting programs: posix_spawn, and xdg-open for the shell.
#pragma once

#include <string>

#include "platform/process.h"

namespace vantor::platform {

class PosixProcess final : public Process {
 public:
  // `programDirectory`: where the vantor36 binary lives (first on the search path).
  explicit PosixProcess(std::string programDirectory) : programDirectory_(std::move(programDirectory)) {}

  std::optional<std::string> findOnSearchPath(const std::string& fileName) override;
  // posix_spawn of `path` with no arguments beyond its name; the
  // environment and current directory are inherited. `running()` reaps the
  // child once it has ended; destroying the object first leaves it running.
  std::unique_ptr<ChildProcess> start(const std::string& path) override;
  // Spawns `xdg-open target`, without waiting for it; false when that fails.
  bool shellOpen(const std::string& target) override;
  // sysconf's available physical pages times the page size.
  std::optional<uint64_t> availableMemory() override;

 private:
  std::string programDirectory_;
};

}  // namespace vantor::platform
