/*
 * Lets a caller wait for any of several events through one wake event they share. A set raises the
 * member's own flag and then signals the shared event; the waiter looks at the flags before it
 * sleeps and again after each wake, so a signal that came earlier is found at once.
 */
#include "platform/event_group.h"

namespace vantor::platform {

class EventGroup::Member final : public WaitableEvent {
 public:
  Member(EventGroup& group, std::string name, bool autoReset)
      : group_(group), name_(std::move(name)), autoReset_(autoReset) {}
  void set() override {
    flag_.store(true, std::memory_order_release);
    group_.wake_->set();
  }
  void reset() override { flag_.store(false, std::memory_order_release); }
  // Waiting on one member alone: other members' signals stay in their flags.
  bool wait(uint32_t timeoutMs) override {
    for (;;) {
      if (take()) return true;
      if (!group_.wake_->wait(timeoutMs)) return take();
    }
  }
  bool take() {
    // The exchange reads and clears in one step, so one set satisfies one taker; sets made before
    // a take merge into one.
    if (autoReset_) return flag_.exchange(false, std::memory_order_acq_rel);
    return flag_.load(std::memory_order_acquire);
  }
  const std::string& name() const { return name_; }

 private:
  EventGroup& group_;
  std::string name_;
  const bool autoReset_;
  std::atomic<bool> flag_{false};
};

EventGroup::EventGroup(Sync& sync) : wake_(sync.createEvent(true, false)) {}

EventGroup::~EventGroup() = default;

WaitableEvent& EventGroup::add(std::string name, bool autoReset) {
  // Held by pointer, so the reference returned stays valid when the vector grows.
  members_.push_back(std::make_unique<Member>(*this, std::move(name), autoReset));
  return *members_.back();
}

bool EventGroup::takeFlag(size_t index) { return members_[index]->take(); }

int EventGroup::waitAny(uint32_t timeoutMs) {
  for (;;) {
    // The lowest index wins; flags of later members stay raised for the next call.
    for (size_t i = 0; i < members_.size(); ++i) {
      if (takeFlag(i)) return static_cast<int>(i);
    }
    if (!wake_->wait(timeoutMs)) {
      for (size_t i = 0; i < members_.size(); ++i) {
        if (takeFlag(i)) return static_cast<int>(i);
      }
      return -1;
    }
  }
}

const std::string& EventGroup::name(int index) const { return members_[static_cast<size_t>(index)]->name(); }

}  // namespace vantor::platform
