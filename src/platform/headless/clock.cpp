#include "platform/headless/clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "platform/attention.h"

namespace vantor::platform {
namespace {

std::atomic<uint64_t> nextSerial{1};

// Which record stands for the calling thread, per clock (clocks are told
// apart by serial number, never by address, which may be reused). A thread
// the clock starts adopts its record before its body runs, where a failed
// allocation could only end the process; so the thread's table is plain
// data (nothing to register for the thread's exit, nothing allocated) and
// only a thread that drives more clocks than it holds — the engine's own
// thread in a program that makes many engines — allocates more room, kept
// until the process ends.
using RecordEntry = std::pair<uint64_t, VirtualClock::ThreadRecord*>;
struct ThreadRecords {
  std::array<RecordEntry, 8> first;
  std::vector<RecordEntry>* more;
};
thread_local ThreadRecords threadRecords{};

void adopt(uint64_t serial, VirtualClock::ThreadRecord* record) {
  for (RecordEntry& entry : threadRecords.first) {
    if (entry.second == nullptr) {
      entry = {serial, record};
      return;
    }
  }
  if (threadRecords.more == nullptr) threadRecords.more = new std::vector<RecordEntry>;
  threadRecords.more->emplace_back(serial, record);
}

void forget(uint64_t serial) {
  for (RecordEntry& entry : threadRecords.first) {
    if (entry.second != nullptr && entry.first == serial) entry = {};
  }
  if (threadRecords.more != nullptr) {
    std::erase_if(*threadRecords.more, [serial](const RecordEntry& entry) { return entry.first == serial; });
  }
}

VirtualClock::ThreadRecord* adopted(uint64_t serial) {
  for (const RecordEntry& entry : threadRecords.first) {
    if (entry.second != nullptr && entry.first == serial) return entry.second;
  }
  if (threadRecords.more != nullptr) {
    for (const RecordEntry& entry : *threadRecords.more) {
      if (entry.first == serial) return entry.second;
    }
  }
  return nullptr;
}

class VirtualEvent final : public WaitableEvent {
 public:
  VirtualEvent(VirtualClock& clock, bool autoReset, bool initiallySet)
      : clock_(clock), autoReset_(autoReset), set_(initiallySet) {}
  void set() override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    if (!autoReset_) {
      set_ = true;
      while (!queue_.empty()) clock_.makeReady(*queue_.front(), false);
    } else if (!queue_.empty()) {
      clock_.makeReady(*queue_.front(), false);  // handed straight to the first waiter
    } else {
      set_ = true;
    }
  }
  void reset() override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    set_ = false;
  }
  bool wait(uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    if (take()) return true;
    if (timeoutMs == 0) {
      clock_.yield(lock);  // a polling loop lets the others run
      return take();
    }
    VirtualClock::Waiter waiter;
    waiter.thread = clock_.self();
    waiter.kind = VirtualClock::WaitKind::Event;
    waiter.deadline = clock_.deadlineAfter(timeoutMs);
    waiter.queue = &queue_;
    queue_.push_back(&waiter);
    return !clock_.block(lock, waiter);
  }

 private:
  bool take() {
    if (!set_) return false;
    if (autoReset_) set_ = false;
    return true;
  }
  VirtualClock& clock_;
  const bool autoReset_;
  bool set_;
  VirtualClock::WaitQueue queue_;
};

class VirtualLock final : public Lock {
 public:
  explicit VirtualLock(VirtualClock& clock) : clock_(clock) {}
  void lock() override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    VirtualClock::ThreadRecord* me = clock_.self();
    if (!owner_) {
      owner_ = me;
      return;
    }
    VirtualClock::Waiter waiter;
    waiter.thread = me;
    waiter.kind = VirtualClock::WaitKind::Lock;
    waiter.queue = &queue_;
    queue_.push_back(&waiter);
    clock_.block(lock, waiter);  // unlock() handed the lock to us
  }
  bool tryLock() override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    if (owner_) return false;
    owner_ = clock_.self();
    return true;
  }
  void unlock() override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    if (queue_.empty()) {
      owner_ = nullptr;
      return;
    }
    VirtualClock::Waiter* next = queue_.front();
    owner_ = next->thread;
    clock_.makeReady(*next, false);
  }

 private:
  VirtualClock& clock_;
  VirtualClock::ThreadRecord* owner_ = nullptr;
  VirtualClock::WaitQueue queue_;
};

}  // namespace

class VirtualThread final : public Thread {
 public:
  VirtualThread(VirtualClock& clock, VirtualClock::ThreadRecord* record, uint64_t serial, std::function<void()> body)
      : clock_(clock), record_(record) {
    thread_ = std::thread([this, serial, body = std::move(body)] {
      {
        std::unique_lock<std::mutex> lock(clock_.mutex());
        clock_.waitForTurn(lock, record_);
      }
      adopt(serial, record_);
      body();
      forget(serial);
      std::unique_lock<std::mutex> lock(clock_.mutex());
      finished_ = true;
      while (!joiners_.empty()) clock_.makeReady(*joiners_.front(), false);
      clock_.threadEnded(record_);
    });
  }
  ~VirtualThread() override { join(); }

  void join() override {
    {
      std::unique_lock<std::mutex> lock(clock_.mutex());
      if (!finished_) {
        VirtualClock::Waiter waiter;
        waiter.thread = clock_.self();
        waiter.kind = VirtualClock::WaitKind::Join;
        waiter.queue = &joiners_;
        joiners_.push_back(&waiter);
        clock_.block(lock, waiter);
      }
    }
    if (thread_.joinable()) thread_.join();
  }
  bool finished() const override {
    std::unique_lock<std::mutex> lock(clock_.mutex());
    return finished_;
  }

 private:
  VirtualClock& clock_;
  VirtualClock::ThreadRecord* record_;
  bool finished_ = false;
  VirtualClock::WaitQueue joiners_;
  std::thread thread_;
};

VirtualClock::VirtualClock() : serial_(nextSerial++) {
  std::unique_lock<std::mutex> lock(mutex_);
  running_ = newRecord(true);
  adopt(serial_, running_);
}

// The calling thread's entry for this clock stays behind: serials are never
// reused, so it is never looked up again, and a clock destroyed at process
// exit must not touch thread-local storage that may already be gone.
VirtualClock::~VirtualClock() = default;

VirtualClock::ThreadRecord* VirtualClock::newRecord(bool engine) {
  auto record = std::make_unique<ThreadRecord>();
  record->id = nextId_++;
  record->engine = engine;
  records_.push_back(std::move(record));
  return records_.back().get();
}

VirtualClock::ThreadRecord* VirtualClock::self() {
  if (ThreadRecord* record = adopted(serial_)) return record;
  ThreadRecord* record = newRecord(false);
  adopt(serial_, record);
  return record;
}

uint32_t VirtualClock::ticks() { return static_cast<uint32_t>(now_.load(std::memory_order_acquire)); }

uint64_t VirtualClock::elapsed() {
  std::unique_lock<std::mutex> lock(mutex_);
  return now_ - kStartTick;
}

bool VirtualClock::deadlocked() { return deadlocked_.load(std::memory_order_acquire); }

uint64_t VirtualClock::deadlineAfter(uint32_t timeoutMs) const {
  if (timeoutMs != kWaitForever) return now_ + timeoutMs;
  return deadlocked_ ? now_ + 1 : kNoDeadline;
}

void VirtualClock::sleep(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ms == 0) {
    yield(lock);
    return;
  }
  Waiter waiter;
  waiter.thread = self();
  waiter.kind = WaitKind::Sleep;
  waiter.deadline = now_ + ms;
  block(lock, waiter);
}

std::unique_ptr<Thread> VirtualClock::startThread(std::function<void()> body) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The thread waits for its turn on the lock held here, so it is made
  // before it is scheduled: one that cannot be started leaves the schedule
  // as it was.
  const size_t records = records_.size();
  std::unique_ptr<Thread> thread;
  ThreadRecord* record = nullptr;
  try {
    record = newRecord(true);
    thread = std::make_unique<VirtualThread>(*this, record, serial_, std::move(body));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  if (!thread) {
    records_.resize(records);
    return nullptr;
  }
  ready_.push_back(record);
  if (!running_) passTurn();
  return thread;
}

std::unique_ptr<WaitableEvent> VirtualClock::createEvent(bool autoReset, bool initiallySet) {
  return std::make_unique<VirtualEvent>(*this, autoReset, initiallySet);
}

std::unique_ptr<Lock> VirtualClock::createLock() { return std::make_unique<VirtualLock>(*this); }

bool VirtualClock::block(std::unique_lock<std::mutex>& lock, Waiter& waiter) {
  ThreadRecord* me = waiter.thread;
  blocked_[me->id] = &waiter;
  if (me->engine) {
    if (running_ == me) releaseTurn();
    while (!(waiter.ready && running_ == me)) me->wake.wait(lock);
  } else {
    if (!running_ && ready_.empty()) advance();
    while (!waiter.ready) me->wake.wait(lock);
  }
  return waiter.timedOut;
}

void VirtualClock::makeReady(Waiter& waiter, bool timedOut) {
  if (waiter.ready) return;
  waiter.ready = true;
  waiter.timedOut = timedOut;
  blocked_.erase(waiter.thread->id);
  if (waiter.queue) {
    auto found = std::find(waiter.queue->begin(), waiter.queue->end(), &waiter);
    if (found != waiter.queue->end()) waiter.queue->erase(found);
    waiter.queue = nullptr;
  }
  if (waiter.thread->engine) {
    ready_.push_back(waiter.thread);
    if (!running_) passTurn();
  } else {
    waiter.thread->wake.notify_one();
  }
}

void VirtualClock::yield(std::unique_lock<std::mutex>& lock) {
  ThreadRecord* me = self();
  if (!me->engine) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
    return;
  }
  if (ready_.empty() || running_ != me) return;
  ready_.push_back(me);
  running_ = nullptr;
  passTurn();
  waitForTurn(lock, me);
}

void VirtualClock::waitForTurn(std::unique_lock<std::mutex>& lock, ThreadRecord* record) {
  while (running_ != record) record->wake.wait(lock);
}

void VirtualClock::threadEnded(ThreadRecord* record) {
  if (running_ == record) releaseTurn();
  std::erase(ready_, record);
  // Nothing refers to the record of an ended thread any more: it goes, so
  // that a run starting a thread per effect keeps only the live ones.
  std::erase_if(records_, [record](const std::unique_ptr<ThreadRecord>& kept) { return kept.get() == record; });
}

size_t VirtualClock::threadRecords() {
  std::unique_lock<std::mutex> lock(mutex_);
  return records_.size();
}

void VirtualClock::releaseTurn() {
  running_ = nullptr;
  if (ready_.empty()) advance();
  if (!running_ && !ready_.empty()) passTurn();
}

void VirtualClock::passTurn() {
  running_ = ready_.front();
  ready_.pop_front();
  running_->wake.notify_one();
}

void VirtualClock::advance() {
  while (!running_ && ready_.empty()) {
    uint64_t earliest = kNoDeadline;
    bool engineBlocked = false;
    for (const auto& [id, waiter] : blocked_) {
      if (!waiter->thread->engine) continue;
      engineBlocked = true;
      earliest = std::min(earliest, waiter->deadline);
    }
    if (!engineBlocked) return;
    std::vector<Waiter*> due;
    if (earliest != kNoDeadline) {
      now_.store(std::max(now_.load(), earliest), std::memory_order_release);
      for (const auto& [id, waiter] : blocked_) {
        if (waiter->deadline <= now_) due.push_back(waiter);
      }
      std::stable_sort(due.begin(), due.end(), [](const Waiter* a, const Waiter* b) { return a->deadline < b->deadline; });
    } else {
      // Every engine thread waits and nothing will wake any of them.
      for (const auto& [id, waiter] : blocked_) {
        if (waiter->thread->engine && waiter->kind == WaitKind::Event) due.push_back(waiter);
      }
      if (due.empty()) {
        std::fprintf(stderr, "vantor36: every engine thread waits for a lock or another thread; cannot go on\n");
        std::abort();
      }
      if (!deadlocked_) {
        std::fprintf(stderr, "vantor36: every engine thread waits and nothing can wake them; ending the run\n");
        deadlocked_ = true;
        attention().raise();
      }
    }
    for (Waiter* waiter : due) makeReady(*waiter, true);
  }
}

}  // namespace vantor::platform
