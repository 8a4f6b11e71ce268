// Programs in a headless run are found as usual but never started: each
// start or shell open is logged on stderr ("would start ...") instead.
// The single-instance lock is not taken (tests and tools run side by side).
#pragma once

#include "platform/instance_lock.h"
#include "platform/process.h"

namespace vantor::platform {

class LoggedProcess final : public Process {
 public:
  explicit LoggedProcess(Process& inner) : inner_(inner) {}
  std::optional<std::string> findOnSearchPath(const std::string& fileName) override {
    return inner_.findOnSearchPath(fileName);
  }
  // Logs the path and returns a child that has already ended.
  std::unique_ptr<ChildProcess> start(const std::string& path) override;
  // Logs the target; true.
  bool shellOpen(const std::string& target) override;
  std::optional<uint64_t> availableMemory() override { return inner_.availableMemory(); }

 private:
  Process& inner_;
};

class NoInstanceLock final : public InstanceLock {
 public:
  bool acquire(const std::string&) override { return true; }
};

}  // namespace vantor::platform
