// Threads, events and locks on std::thread, condition variables and mutexes.
#pragma once

#include "platform/sync.h"

namespace vantor::platform {

class ThreadSync final : public Sync {
 public:
  std::unique_ptr<Thread> startThread(std::function<void()> body) override;
  std::unique_ptr<WaitableEvent> createEvent(bool autoReset, bool initiallySet) override;
  std::unique_ptr<Lock> createLock() override;
};

}  // namespace vantor::platform
