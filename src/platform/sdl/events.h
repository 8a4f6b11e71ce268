// The message queue on SDL. The pump looks at SDL's queue at most once a
// millisecond and keeps what it translated in a queue of its own, so a poll
// between two commands costs a clock read and a compare. Each look also
// shows the window's frame when it changed. A rest blocks in SDL until an
// event, a wake (a posted event), a socket becoming ready or its moment,
// in slices long enough to wake the process a few times a second at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/instance_lock.h"
#include "platform/sdl/key_latch.h"
#include "platform/sdl/look_gate.h"
#include "platform/sdl/window.h"
#include "platform/sockets.h"

union SDL_Event;

namespace vantor::platform {

class SdlEventPump final : public EventPump {
 public:
  // `lock`: later copies ask through it for the window to be shown.
  SdlEventPump(SdlWindow& window, Clock& clock, KeyLatch& latch, InstanceLock& lock, Sockets& sockets);
  ~SdlEventPump() override;
  SdlEventPump(const SdlEventPump&) = delete;
  SdlEventPump& operator=(const SdlEventPump&) = delete;

  bool poll(Event& out) override;
  Event waitEvent() override;
  void postQuit() override;
  void postNotification(const Event& event) override;
  void idlePoll() override;
  void idlePollAgain() override {}
  void rest(std::optional<uint32_t> until) override;
  void wake() override;
  void playerWait(bool) override {}

  // Translates one SDL event into the queue; the dialogs hand on the window
  // events (focus, exposure, minimise) that arrive while a box is up.
  void accept(const SDL_Event& event);

 private:
  void look();
  void lookAfter(const SDL_Event* first);
  // Waits up to `ms` for an event (or, with `watchSockets`, a socket
  // becoming ready), then looks.
  void waitAndLook(uint32_t ms, bool watchSockets = false);
  // Posts an event that ends a blocking wait, and nothing more; any thread.
  void nudge();
  void collectSockets();
  void acceptWindowEvent(const SDL_Event& event);
  // An event the overlay took: the game's polls do not see its key or button.
  void keepFromGame(const SDL_Event& event);
  // An event the menu bar took, kept from the game like the overlay's.
  bool takenByMenu(const SDL_Event& event);
  bool forOurWindow(uint32_t windowId) const;
  void push(EventType type, int32_t x = 0, int32_t y = 0, uint32_t code = 0, bool flag = false);
  bool take(Event& out);

  SdlWindow& window_;
  Clock& clock_;
  KeyLatch& latch_;
  InstanceLock& lock_;
  Sockets& sockets_;
  LookGate gate_;
  int tick_ = 0;  // the SDL timer raising the attention word, 0 when none
  uint32_t lastRaiseCheck_ = 0;
  std::deque<Event> queue_;
  std::atomic<bool> quitPosted_{false};
  std::atomic<bool> woken_{false};
  std::mutex notificationsMutex_;  // guards notifications_, filled by any thread
  std::deque<Event> notifications_;
  uint32_t wakeEventType_ = 0;
};

}  // namespace vantor::platform
