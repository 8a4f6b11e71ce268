// Threads, events and critical sections. Every blocking call of an engine
// thread goes through here, so that the virtual clock knows when all
// threads are blocked and may jump to the earliest wake-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vantor::platform {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// An auto-reset or manual-reset event.
class WaitableEvent {
 public:
  virtual ~WaitableEvent() = default;
  virtual void set() = 0;
  virtual void reset() = 0;
  // Waits until the event is set or `timeoutMs` passes (kWaitForever: no
  // limit). Returns true when the event was set. An auto-reset event is
  // cleared by the wait that sees it.
  virtual bool wait(uint32_t timeoutMs) = 0;
};

// A critical section; lock/unlock on the same thread, not recursive.
class Lock {
 public:
  virtual ~Lock() = default;
  virtual void lock() = 0;
  virtual bool tryLock() = 0;
  virtual void unlock() = 0;
};

class Thread {
 public:
  virtual ~Thread() = default;
  // Waits for the thread's function to return; once only.
  virtual void join() = 0;
  virtual bool finished() const = 0;
};

class Sync {
 public:
  virtual ~Sync() = default;
  // Starts `body` on a new engine thread; null when the system cannot start
  // one (no memory, no threads left). The returned object must be joined
  // before it is destroyed.
  virtual std::unique_ptr<Thread> startThread(std::function<void()> body) = 0;
  virtual std::unique_ptr<WaitableEvent> createEvent(bool autoReset, bool initiallySet) = 0;
  virtual std::unique_ptr<Lock> createLock() = 0;
};

// RAII holder for a Lock.
class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.lock(); }
  ~LockGuard() { lock_.unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};

}  // namespace vantor::platform
