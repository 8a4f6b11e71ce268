// The message queue of a headless run: what the script posts (Close,
// pointer moves and buttons; keys are state, see HeadlessInput), the quit
// message, Signal for SIGINT/SIGTERM or a deadlock of the virtual clock,
// and ScriptExhausted.
#pragma once

#include <atomic>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/headless/script.h"
#include "platform/sockets.h"

namespace vantor::platform {

class HeadlessEvents final : public EventPump {
 public:
  // `deadlocked` (may be empty) tells whether the virtual clock found every
  // thread stuck. Signals come through platform/signals.h.
  HeadlessEvents(Clock& clock, std::function<bool()> deadlocked);
  // A source attached raises the attention word: another engine's pump in
  // this process may have lowered it, and the new source is not looked at
  // until it is raised.
  void setScript(ScriptPlayer* script);
  // The sockets whose events every poll collects; may stay null.
  void setSockets(Sockets* sockets);

  bool poll(Event& out) override;
  // Blocks in engine time while the script still has timed actions;
  // when nothing more can arrive, returns EventType::ScriptExhausted.
  Event waitEvent() override;
  void postQuit() override;
  void postNotification(const Event& event) override { post(event); }
  // Advances the clock by 1 ms (a sleep of the main thread, so the other
  // engine threads run first), then lets the script act.
  void idlePoll() override;
  void playerWait(bool waiting) override;
  // The virtual clock moves only through polls and sleeps: a rest adds
  // nothing to them.
  void rest(std::optional<uint32_t>) override {}
  void wake() override {}

  // Queues an event; any thread.
  void post(const Event& event);
  // Drops every queued event (another run on the same backend).
  void discardQueued();

 private:
  bool take(Event& out);

  Clock& clock_;
  std::function<bool()> deadlocked_;
  uint32_t pumps_ = 0;
  ScriptPlayer* script_ = nullptr;
  Sockets* sockets_ = nullptr;
  bool deadlockReported_ = false;
  std::mutex mutex_;
  std::deque<Event> queue_;
  std::atomic<size_t> queued_{0};  // queue_.size(), read without the lock
};

}  // namespace vantor::platform
