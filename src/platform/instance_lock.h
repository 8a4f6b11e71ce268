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
};

}  // namespace vantor::platform
