// The single-instance lock: only one copy of the engine runs at a time.
#pragma once

#include <string>

namespace vantor::platform {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock named `name` for the life of this object. False when
  // another copy holds it or it cannot be made.
  virtual bool acquire(const std::string& name) = 0;
  // After a failed acquire: whether the copy holding the lock was reached
  // and asked to show its window.
  virtual bool holderAsked() const { return false; }
  // The holder: true once for each later copy that asked since the last
  // call. Never blocks; main thread only.
  virtual bool takeRaiseRequest() { return false; }
};

}  // namespace vantor::platform
