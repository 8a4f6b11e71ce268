/*
 * Feeds the engine one event per poll. A signal or a newly found deadlock comes first; then the
 * script acts and the sockets are collected, and the oldest queued event is returned. The queue is
 * guarded by mutex_, with its size mirrored in queued_ so that a poll with nothing queued skips
 * the lock. waitEvent repeats polls, sleeping 1 ms between them.
 */
#include "platform/headless/events.h"

#include "platform/attention.h"
#include "platform/signals.h"

namespace vantor::platform {

HeadlessEvents::HeadlessEvents(Clock& clock, std::function<bool()> deadlocked)
    : clock_(clock), deadlocked_(std::move(deadlocked)) {}

void HeadlessEvents::setScript(ScriptPlayer* script) {
  script_ = script;
  attention().raise();
}

void HeadlessEvents::setSockets(Sockets* sockets) {
  sockets_ = sockets;
  attention().raise();
}

void HeadlessEvents::post(const Event& event) {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.push_back(event);
  queued_.store(queue_.size(), std::memory_order_release);
  attention().raise();
}

void HeadlessEvents::discardQueued() {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.clear();
  queued_.store(0, std::memory_order_release);
}

bool HeadlessEvents::poll(Event& out) {
  Attention& attention = platform::attention();
  // Lowered before the sources are looked at: a post from another thread during take raises it
  // again and is not lost.
  attention.lower();
  const bool taken = take(out);
  // Work left for the next pump: a script acting at pumps, a message, an
  // open socket, or a deadlock not reported yet.
  if ((script_ && !script_->usedUp()) || queued_.load(std::memory_order_acquire) != 0 ||
      (sockets_ != nullptr && sockets_->active()) ||
      (!deadlockReported_ && deadlocked_ && deadlocked_())) {
    attention.raise();
  }
  return taken;
}

bool HeadlessEvents::take(Event& out) {
  const bool signalled = takeSignal();
  // A deadlock of the engine threads is looked for every 64th pump; the
  // signal flag at every one.
  const bool stuck = !deadlockReported_ && (++pumps_ & 63) == 0 && deadlocked_ && deadlocked_();
  if (signalled || stuck) {
    // Set once, so a deadlock gives a single Signal and the pump counting stops.
    deadlockReported_ = deadlockReported_ || stuck;
    out = Event{};
    out.type = EventType::Signal;
    return true;
  }
  if (script_) script_->onPump();
  if (sockets_ != nullptr && sockets_->active()) {
    // post takes mutex_, so it must not be held here.
    sockets_->collect([this](const Event& event) { post(event); });
  }
  if (queued_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  // discardQueued may have emptied the queue between the check above and the lock.
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  queued_.store(queue_.size(), std::memory_order_release);
  return true;
}

Event HeadlessEvents::waitEvent() {
  Event event;
  while (!poll(event)) {
    // Sleeping moves the script on only during a `wait` or a held key.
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
  // The sleep comes first so that the script acts on the new tick.
  clock_.sleep(1);
  if (script_) script_->onInputPoll();
}

void HeadlessEvents::playerWait(bool waiting) {
  if (script_) script_->onPlayerWait(waiting);
}

}  // namespace vantor::platform
