// Threads, events and locks on std::thread, condition variables and mutexes.
#pragma once

#include <functional>

#include "platform/sync.h"

namespace vantor::platform {

class ThreadSync final : public Sync {
 public:
  std::unique_ptr<Thread> startThread(std::function<void()> body) override;
  std::unique_ptr<WaitableEvent> createEvent(bool autoReset, bool initiallySet) override;
  std::unique_ptr<Lock> createLock() override;
  // Called on each engine thread started afterwards, after its body
  // returned and it counts as finished.
  void onThreadEnd(std::function<void()> ended) { threadEnded_ = std::move(ended); }

 private:
  std::function<void()> threadEnded_;
};

}  // namespace vantor::platform
