/*
 * Implements the engine's threads, events and locks on the standard library, behind interfaces
 * that `ThreadSync` hands out as owned objects. A thread runs its body, marks itself finished and
 * then calls the end callback that was set when it started.
 */
#include "platform/posix/thread_sync.h"

#include <atomic>
#include <new>
#include <system_error>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantor::platform {
namespace {

class RealThread final : public Thread {
 public:
  RealThread(std::function<void()> body, const std::function<void()>& ended)
      : thread_([this, body = std::move(body), ended] {
          body();
          // Set before `ended` runs, so the callback already finds the thread finished.
          finished_ = true;
          if (ended) ended();
        }) {}
  // Blocks until the thread is done, because it writes to `finished_` in this object.
  ~RealThread() override {
    if (thread_.joinable()) thread_.join();
  }
  void join() override {
    if (thread_.joinable()) thread_.join();
  }
  bool finished() const override { return finished_; }

 private:
  // Declared before `thread_` so that it is initialized before the new thread can write to it.
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

class RealEvent final : public WaitableEvent {
 public:
  RealEvent(bool autoReset, bool initiallySet) : autoReset_(autoReset), set_(initiallySet) {}
  void set() override {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = true;
    if (autoReset_) changed_.notify_one();
    else changed_.notify_all();
  }
  void reset() override {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = false;
  }
  bool wait(uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Rechecked after each wakeup, since a condition variable can wake without a notification.
    auto isSet = [this] { return set_; };
    if (timeoutMs == kWaitForever) {
      changed_.wait(lock, isSet);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
      return false;
    }
    // Taken back under the same lock, so one `set` lets a single waiter through.
    if (autoReset_) set_ = false;
    return true;
  }

 private:
  const bool autoReset_;
  bool set_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

class RealLock final : public Lock {
 public:
  void lock() override { mutex_.lock(); }
  bool tryLock() override { return mutex_.try_lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Thread> ThreadSync::startThread(std::function<void()> body) {
  try {
    return std::make_unique<RealThread>(std::move(body), threadEnded_);
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<WaitableEvent> ThreadSync::createEvent(bool autoReset, bool initiallySet) {
  return std::make_unique<RealEvent>(autoReset, initiallySet);
}

std::unique_ptr<Lock> ThreadSync::createLock() { return std::make_unique<RealLock>(); }

}  // namespace vantor::platform
