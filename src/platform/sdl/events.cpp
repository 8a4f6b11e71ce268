#include "platform/sdl/events.h"

#include <SDL.h>

#include <algorithm>

#include "platform/attention.h"
#include "platform/input_devices.h"
#include "platform/sdl/key_map.h"
#include "platform/signals.h"

namespace vantor::platform {
namespace {

// A blocking wait still looks for signals and a later copy's request this
// often: SDL is not woken by them.
constexpr uint32_t kWaitSliceMs = 200;
constexpr uint32_t kRaiseCheckMs = 200;  // how often the pump listens for a later copy
constexpr uint32_t kOverlayFrameMs = 16;

// The pump's tick: once per millisecond the run loop is told to poll, so
// that the system's queue is looked at as often as the look gate allows.
uint32_t raiseAttention(uint32_t interval, void*) {
  attention().raise();
  return interval;
}

}  // namespace

SdlEventPump::SdlEventPump(SdlWindow& window, Clock& clock, KeyLatch& latch, InstanceLock& lock, Sockets& sockets)
    : window_(window), clock_(clock), latch_(latch), lock_(lock), sockets_(sockets) {
  uint32_t type = SDL_RegisterEvents(1);
  wakeEventType_ = type == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(SDL_USEREVENT) : type;
  tick_ = SDL_AddTimer(1, &raiseAttention, nullptr);
}

SdlEventPump::~SdlEventPump() {
  if (tick_ != 0) SDL_RemoveTimer(tick_);
}

bool SdlEventPump::poll(Event& out) {
  Attention& attention = platform::attention();
  attention.lower();
  // Without the tick every poll looks when the gate allows.
  if (tick_ == 0) attention.raise();
  if (gate_.due(clock_.ticks())) look();
  const bool taken = take(out);
  if (!queue_.empty()) attention.raise();
  return taken;
}

bool SdlEventPump::take(Event& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

Event SdlEventPump::waitEvent() {
  Event event;
  for (;;) {
    if (take(event)) {
      if (!queue_.empty()) attention().raise();
      return event;
    }
    waitAndLook(kWaitSliceMs, true);
  }
}

void SdlEventPump::waitAndLook(uint32_t ms, bool watchSockets) {
  SDL_Event first;
  // The tick is there for an interpreter that runs; while the pump blocks
  // it would only wake SDL's timer thread a thousand times a second.
  const bool tickPaused = ms > 1 && tick_ != 0;
  if (tickPaused) {
    SDL_RemoveTimer(tick_);
    tick_ = 0;
  }
  // A socket that becomes ready ends the wait as an event would.
  const bool watching = watchSockets && sockets_.active() && sockets_.watch([this] { nudge(); });
  bool got = SDL_WaitEventTimeout(&first, static_cast<int>(ms)) != 0;
  if (watching) sockets_.unwatch();
  if (tickPaused) {
    tick_ = SDL_AddTimer(1, &raiseAttention, nullptr);
    attention().raise();
  }
  lookAfter(got ? &first : nullptr);
  gate_.lookedAt(clock_.ticks());
  if (!queue_.empty()) attention().raise();
}

void SdlEventPump::idlePoll() {
  if (!queue_.empty()) return;
  waitAndLook(1);
}

void SdlEventPump::rest(std::optional<uint32_t> until) {
  // What the last poll read may change without an event: a translated
  // message not yet handled, a latched press read once.
  if (!queue_.empty() || latch_.takeStale()) return;
  const uint32_t now = clock_.ticks();
  uint32_t ms = kWaitSliceMs;
  if (until) {
    const auto left = static_cast<int32_t>(*until - now);
    if (left <= 0) return;
    ms = std::min(ms, static_cast<uint32_t>(left));
  }
  // A changed frame is shown within the present interval.
  if (window_.frameChanged() || window_.menuWantsFrames()) {
    ms = std::min(ms, std::max<uint32_t>(1, window_.untilPresent(now)));
  }
  // An overlay's moving parts (the volume window's fade bars) are drawn
  // at a frame rate of their own.
  if (window_.overlay() != nullptr) ms = std::min(ms, kOverlayFrameMs);
  if (woken_.exchange(false, std::memory_order_acq_rel)) {
    look();
    gate_.lookedAt(now);
    if (!queue_.empty()) attention().raise();
    return;
  }
  if (sockets_.active()) {
    // What the sockets have already (bytes a handler left) ends the rest first.
    collectSockets();
    if (!queue_.empty()) {
      attention().raise();
      return;
    }
  }
  waitAndLook(ms, true);
}

void SdlEventPump::wake() {
  // The flag covers a wake that comes between a poll and the rest; the
  // event ends a rest already blocking.
  woken_.store(true, std::memory_order_release);
  nudge();
}

void SdlEventPump::nudge() {
  SDL_Event wake;
  SDL_zero(wake);
  wake.type = wakeEventType_;
  SDL_PushEvent(&wake);
}

void SdlEventPump::collectSockets() {
  sockets_.collect([this](const Event& event) { queue_.push_back(event); });
}

void SdlEventPump::postQuit() {
  quitPosted_.store(true, std::memory_order_release);
  attention().raise();
  // Wakes a blocking wait; the flag is what counts.
  wake();
}

void SdlEventPump::postNotification(const Event& event) {
  {
    std::lock_guard<std::mutex> hold(notificationsMutex_);
    notifications_.push_back(event);
  }
  nudge();
}

void SdlEventPump::look() { lookAfter(nullptr); }

void SdlEventPump::lookAfter(const SDL_Event* first) {
  if (first != nullptr) accept(*first);
  SDL_PumpEvents();
  SDL_Event events[32];
  for (;;) {
    int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) accept(events[i]);
    if (count < 32) break;
  }
  {
    std::lock_guard<std::mutex> hold(notificationsMutex_);
    for (const Event& event : notifications_) queue_.push_back(event);
    notifications_.clear();
  }
  if (sockets_.active()) collectSockets();
  if (takeSignal()) push(EventType::Signal);
  if (quitPosted_.exchange(false, std::memory_order_acq_rel)) push(EventType::Quit);
  const uint32_t now = clock_.ticks();
  if (now - lastRaiseCheck_ >= kRaiseCheckMs) {
    lastRaiseCheck_ = now;
    // A later copy was started: it ends, and the player sees this one.
    if (lock_.takeRaiseRequest()) window_.raise();
  }
  window_.presentIfNeeded(now);
  if (std::optional<StripChoice> choice = window_.takeMenuChoice()) {
    if (choice->kind == StripChoice::Kind::Command) push(EventType::Command, 0, 0, choice->command);
  }
}

void SdlEventPump::push(EventType type, int32_t x, int32_t y, uint32_t code, bool flag) {
  Event event;
  event.type = type;
  event.x = x;
  event.y = y;
  event.code = code;
  event.flag = flag;
  queue_.push_back(event);
}

bool SdlEventPump::forOurWindow(uint32_t windowId) const {
  // Events without a window (synthetic ones) count as ours.
  return windowId == 0 || windowId == window_.windowId();
}

void SdlEventPump::keepFromGame(const SDL_Event& event) {
  // A press the overlay or the menu took reads as up until it is let go, though the
  // system's state shows it down.
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint32_t vk = event.button.button == SDL_BUTTON_LEFT    ? kVkLButton
                          : event.button.button == SDL_BUTTON_RIGHT ? kVkRButton
                                                                    : 0;
      if (vk == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) latch_.swallow(vk);
      else latch_.released(vk);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t vk = virtualKeyFor(event.key.keysym.sym);
      if (event.type == SDL_KEYDOWN) latch_.swallow(vk);
      else latch_.released(vk);
      break;
    }
    default:
      break;
  }
}

// The menu bar's events are its own: a press it takes is no key of the
// game until it is let go.
bool SdlEventPump::takenByMenu(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (!forOurWindow(event.motion.windowID)) return false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!forOurWindow(event.button.windowID)) return false;
      break;
    case SDL_MOUSEWHEEL:
      if (!forOurWindow(event.wheel.windowID)) return false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_WINDOWEVENT:
      break;
    default:
      return false;
  }
  if (!window_.menuTakes(event)) return false;
  keepFromGame(event);
  return true;
}

void SdlEventPump::accept(const SDL_Event& event) {
  if (SdlOverlay* overlay = window_.overlay(); overlay != nullptr && overlay->takeEvent(event)) {
    keepFromGame(event);
    return;
  }
  if (takenByMenu(event)) return;
  switch (event.type) {
    case SDL_QUIT:
      // Only the system asks this way (the last window closing does not,
      // see the backend's hints): it counts as the close box.
      push(EventType::Close);
      break;
    case SDL_WINDOWEVENT:
      if (forOurWindow(event.window.windowID)) acceptWindowEvent(event);
      break;
    case SDL_MOUSEMOTION: {
      if (!forOurWindow(event.motion.windowID)) break;
      ImagePoint point = window_.toImage(event.motion.x, event.motion.y);
      push(EventType::MouseMove, point.x, point.y);
      // The top row of the full-screen desktop opens the menu strip.
      if (window_.fullScreen() && event.motion.y == 0) push(EventType::PointerAtTop);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!forOurWindow(event.button.windowID)) break;
      uint32_t button = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (button == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN) latch_.pressed(button == 1 ? kVkLButton : kVkRButton);
      ImagePoint point = window_.toImage(event.button.x, event.button.y);
      push(EventType::MouseButton, point.x, point.y, button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Keycode sym = event.key.keysym.sym;
      bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
      uint32_t code = virtualKeyFor(sym);
      if (enter && event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_ALT) != 0) {
        // The accelerator: Alt+Enter is a command, and its Enter no key
        // until it is let go.
        latch_.swallow(code);
        if (event.key.repeat == 0) push(EventType::Command, 0, 0, kToggleFullScreenCommand);
        break;
      }
      if (sym == SDLK_s && event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_ALT) != 0) {
        // Alt+S: a screenshot, no key of the game.
        latch_.swallow(code);
        if (event.key.repeat == 0) push(EventType::Command, 0, 0, kScreenshotCommand);
        break;
      }
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) latch_.pressed(code);
      if (event.type == SDL_KEYUP) latch_.released(code);
      if (code != 0) push(EventType::Key, 0, 0, code, event.type == SDL_KEYDOWN);
      break;
    }
    default:
      break;
  }
}

void SdlEventPump::acceptWindowEvent(const SDL_Event& event) {
  Size client = window_.clientSize();
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      push(EventType::Close);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      window_.markExposed();
      push(EventType::Activate, 0, 0, 0, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      push(EventType::Activate, 0, 0, 0, false);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
      window_.markExposed();
      push(EventType::Exposed);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      push(EventType::Minimized);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Maximising the framed window enters full screen.
      if (!window_.fullScreen()) push(EventType::Command, 0, 0, kToggleFullScreenCommand);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window_.noteResized();
      window_.markExposed();
      push(EventType::Resized, client.width, client.height);
      break;
    default:
      break;
  }
}

}  // namespace vantor::platform
