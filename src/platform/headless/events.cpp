#include "platform/headless/events.h"

namespace vantor::platform {

HeadlessEvents::HeadlessEvents(Clock& clock, SignalWatch* signals, std::function<bool()> deadlocked)
    : clock_(clock), signals_(signals), deadlocked_(std::move(deadlocked)) {}

void HeadlessEvents::post(const Event& event) {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.push_back(event);
}

bool HeadlessEvents::poll(Event& out) {
  const bool signalled = signals_ && signals_->takeSignal();
  const bool stuck = !deadlockReported_ && deadlocked_ && deadlocked_();
  if (signalled || stuck) {
    deadlockReported_ = deadlockReported_ || stuck;
    out = Event{};
    out.type = EventType::Signal;
    return true;
  }
  if (script_) script_->onPump();
  std::lock_guard<std::mutex> guard(mutex_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

Event HeadlessEvents::waitEvent() {
  Event event;
  while (!poll(event)) {
    if (!script_ || !script_->waitingForTime()) {
      event = Event{};
      event.type = EventType::ScriptExhausted;
      return event;
    }
    clock_.sleep(1);
  }
  return event;
}

void HeadlessEvents::postQuit() {
  Event event;
  event.type = EventType::Quit;
  post(event);
}

void HeadlessEvents::idlePoll() {
  clock_.sleep(1);
  if (script_) script_->onInputPoll();
}

void HeadlessEvents::playerWait(bool waiting) {
  if (script_) script_->onPlayerWait(waiting);
}

}  // namespace vantor::platform
