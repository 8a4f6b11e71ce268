// The virtual clock of headless runs and the Sync that goes with it.
//
// Time starts at tick 0x10000 and moves only when the engine lets it:
// - a sleep blocks until the clock reaches its wake-up time;
// - when every engine thread (the thread that made the clock, plus every
//   thread started through it) is blocked in a sleep, an event wait, a lock
//   wait or a join, the clock jumps to the earliest wake-up.
//
// Engine threads take turns: one runs at a time and hands over when it
// blocks or ends, to the threads that became ready, in the order they did
// (those woken by the same jump in the order of their wake-up time, then of
// their start). So a run does the same things in the same order, at the
// same ticks, every time.
//
// Because of the turns, an engine thread must wait for another engine
// thread only through this Sync (its events, locks, joins and sleeps):
// spinning, or waiting on a std::mutex or condition variable that another
// engine thread holds across a Sync wait, would never let that thread run.
//
// Deadlock: when every engine thread waits and none has a wake-up time,
// one line goes to stderr, `deadlocked()` becomes true, every event wait
// then in progress fails (returns false as a time-out would), and from then
// on waits without a time-out last at most 1 ms, so that the threads keep
// turning and the run can be ended cleanly (the headless pump reports it as
// EventType::Signal). When only lock waits and joins remain, nothing can
// ever move again: the program prints that and aborts.
//
// Threads that are not engine threads may call every operation; their
// blocking calls wait without taking part in the turns.
#pragma once

#include <atomic>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"

namespace vantor::platform {

class VirtualClock final : public Clock, public Sync {
 public:
  static constexpr uint64_t kStartTick = 0x10000;

  // The calling thread becomes the first engine thread, and runs.
  VirtualClock();
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // Clock
  uint32_t ticks() override;
  void sleep(uint32_t ms) override;
  bool isVirtual() const override { return true; }
  LocalTime localTime() override { return localTimeAfterMillennium(elapsed()); }

  // Sync
  std::unique_ptr<Thread> startThread(std::function<void()> body) override;
  std::unique_ptr<WaitableEvent> createEvent(bool autoReset, bool initiallySet) override;
  std::unique_ptr<Lock> createLock() override;

  // Milliseconds since the start, not wrapped.
  uint64_t elapsed();
  bool deadlocked();
  // The threads the clock keeps a record of: its own, those started and not
  // ended, and the other threads that called it.
  size_t threadRecords();

  // Internals shared with the event, lock and thread objects.
  struct ThreadRecord;
  struct Waiter;
  using WaitQueue = std::deque<Waiter*>;
  static constexpr uint64_t kNoDeadline = UINT64_MAX;
  enum class WaitKind : uint8_t { Sleep, Event, Lock, Join };

  std::mutex& mutex() { return mutex_; }
  ThreadRecord* self();  // caller holds mutex()
  uint64_t now() const { return now_; }
  // Blocks the caller on `waiter` until it is made ready; true when it
  // timed out. Caller holds `lock` (on mutex()).
  bool block(std::unique_lock<std::mutex>& lock, Waiter& waiter);
  // Wakes a blocked waiter (removing it from its queue). Caller holds mutex().
  void makeReady(Waiter& waiter, bool timedOut);
  // Lets the other ready engine threads run first. Caller holds `lock`.
  void yield(std::unique_lock<std::mutex>& lock);
  // An engine thread started by startThread has ended; its record is
  // freed. Caller holds mutex().
  void threadEnded(ThreadRecord* record);
  void waitForTurn(std::unique_lock<std::mutex>& lock, ThreadRecord* record);
  // Deadline for a wait of `timeoutMs` from now (kNoDeadline for none).
  uint64_t deadlineAfter(uint32_t timeoutMs) const;

 private:
  void releaseTurn();
  void passTurn();
  void advance();
  ThreadRecord* newRecord(bool engine);

  const uint64_t serial_;
  std::mutex mutex_;
  // Written under mutex_; read without it by ticks(), which every command
  // and every pump asks for.
  std::atomic<uint64_t> now_{kStartTick};
  std::atomic<bool> deadlocked_{false};
  int nextId_ = 0;
  std::vector<std::unique_ptr<ThreadRecord>> records_;
  ThreadRecord* running_ = nullptr;       // the engine thread whose turn it is
  std::deque<ThreadRecord*> ready_;       // engine threads waiting for their turn
  std::map<int, Waiter*> blocked_;        // by thread id
};

struct VirtualClock::ThreadRecord {
  int id = 0;
  bool engine = true;  // takes part in the turns
  std::condition_variable wake;
};

struct VirtualClock::Waiter {
  ThreadRecord* thread = nullptr;
  WaitKind kind = WaitKind::Sleep;
  uint64_t deadline = kNoDeadline;
  WaitQueue* queue = nullptr;  // the event, lock or thread it waits on
  bool ready = false;
  bool timedOut = false;
};

}  // namespace vantor::platform
