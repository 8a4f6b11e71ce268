// Finding and starting other programs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantor::platform {

class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  // True while the process has not ended (and its state can be read).
  virtual bool running() = 0;
};

class Process {
 public:
  virtual ~Process() = default;
  // Looks for `fileName` in the program's directory and the current
  // directory, matching the name case-insensitively, and then in each PATH
  // entry as given or in lower case.
  virtual std::optional<std::string> findOnSearchPath(const std::string& fileName) = 0;
  // Starts `path` with no arguments; null when it cannot be started.
  virtual std::unique_ptr<ChildProcess> start(const std::string& path) = 0;
  // Asks the desktop to open a file or address; false when that failed.
  virtual bool shellOpen(const std::string& target) = 0;
  // Physical memory available now, in bytes; nullopt when unknown.
  virtual std::optional<uint64_t> availableMemory() { return std::nullopt; }
};

}  // namespace vantor::platform
