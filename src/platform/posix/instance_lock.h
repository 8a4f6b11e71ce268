// The single-instance lock as a locked file (flock, non-blocking) named
// after the lock, in $XDG_RUNTIME_DIR, or else in a private directory
// `vantor36-<uid>` (ours, mode 0700) under the temporary path. The holder
// listens on a socket beside it (`<name>.sock`) for later copies asking it
// to show its window.
#pragma once

#include <string>

#include "platform/instance_lock.h"
#include "platform/posix/raise_channel.h"

namespace vantor::platform {

class FileInstanceLock final : public InstanceLock {
 public:
  // `directory`: where the lock files go; empty = the default above.
  explicit FileInstanceLock(std::string directory = {}) : directory_(std::move(directory)) {}
  ~FileInstanceLock() override;
  FileInstanceLock(const FileInstanceLock&) = delete;
  FileInstanceLock& operator=(const FileInstanceLock&) = delete;

  // False when another holder has it, or when the directory is missing,
  // not ours or open to others.
  bool acquire(const std::string& name) override;
  bool holderAsked() const override { return asked_; }
  bool takeRaiseRequest() override { return channel_.takeRequest(); }

 private:
  std::string directory_;
  int fd_ = -1;
  bool asked_ = false;
  RaiseChannel channel_;
};

}  // namespace vantor::platform
