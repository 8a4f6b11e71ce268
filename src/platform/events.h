// The window message queue: one message per pump, taken on the main thread.
#pragma once

#include <cstdint>
#include <optional>

namespace vantor::platform {

// The command identifiers of the main window's accelerator and menu, as
// `Event::code` of a Command event.
inline constexpr uint32_t kToggleFullScreenCommand = 40001;  // Alt+Enter, the maximise box
inline constexpr uint32_t kToggleJoypadCommand = 40004;      // "JOYPAD[...]"
inline constexpr uint32_t kToggleTextAdvanceCommand = 40005;  // the text-advance switch
inline constexpr uint32_t kCaptureCommand = 40002;           // "画像取込(&G)...": the screen to a bitmap file
inline constexpr uint32_t kAboutCommand = 40003;             // "ﾊﾞｰｼﾞｮﾝ情報(&A)...": the About box
inline constexpr uint32_t kVolumeWindowCommand = 40009;      // "ﾎﾞﾘｭｰﾑ": the volume window
inline constexpr uint32_t kHomePageCommand = 40011;          // "ｸｲﾙﾏｰｸ の ﾎｰﾑﾍﾟｰｼﾞ"
inline constexpr uint32_t kNoLinkCommand = 40012;            // "(なし)", always greyed
// Not a command of the game's menu: Alt+S, a PNG screenshot into the save
// directory.
inline constexpr uint32_t kScreenshotCommand = 40100;

enum class EventType : uint8_t {
  None,
  Close,        // the close box (or the window manager's close request)
  Quit,         // the quit message: posted after the window is destroyed
  Signal,       // SIGINT, SIGTERM or SIGHUP: end the run now, cleanly
  Activate,     // `flag`: window became active (true) or inactive
  Resized,      // client size is now x × y (window pixels, unscaled game size)
  Minimized,
  Exposed,      // the client area must be repainted
  MouseMove,    // x, y in game-image coordinates
  MouseButton,  // `code`: 1 left, 2 right; `flag`: pressed
  Key,          // `code`: virtual-key code; `flag`: pressed
  Command,      // `code`: a menu or accelerator command identifier
  ScriptExhausted,  // headless: the input script is used up and the engine waits for the player
  CdNotify,     // the CD track started by the play whose serial is `code` reached its end
  Socket,       // `code`: the socket's message number; see platform/sockets.h
  FadeEnded,    // a line fade that stops its sound has ended: the main thread stops it
  PointerAtTop,  // full-screen: the pointer reached the top row of the desktop (the menu strip)
};

struct Event {
  EventType type = EventType::None;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t code = 0;
  bool flag = false;
};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Takes the next waiting message without blocking. Main thread only.
  virtual bool poll(Event& out) = 0;
  // Takes the next message, blocking until one arrives. Main thread only.
  virtual Event waitEvent() = 0;
  // Queues the quit message; any thread.
  virtual void postQuit() = 0;
  // Queues a device's notification (CdNotify, FadeEnded); any thread.
  virtual void postNotification(const Event& event) = 0;
  // The "sleep 0" at the start of every input poll: the real backend waits
  // on the OS queue for at most 1 ms, the headless one advances its clock
  // by 1 ms and lets the input script act. Main thread only.
  virtual void idlePoll() = 0;
  // The same for a further device of one poll of several (the keyboard,
  // mouse and joypad of a key word): headless it is another idlePoll; the
  // real backend read the OS for this poll already and returns at once.
  virtual void idlePollAgain() { idlePoll(); }
  // Nothing is to be done until a message arrives, a thread wakes the pump
  // or the clock reaches `until` (no such moment when empty): the real
  // backend blocks in the OS until the first of these; the headless one
  // returns at once, its polls taking their 1 ms each as before. Main
  // thread only.
  virtual void rest(std::optional<uint32_t> until) = 0;
  // Ends a rest early: an engine thread ended, or the frame changed. Any
  // thread.
  virtual void wake() = 0;
  // The engine enters (true) or leaves (false) a wait for the player: a key
  // wait, a menu, an input dialog. The headless script fires `key` actions
  // there and ends the run when it is used up.
  virtual void playerWait(bool waiting) = 0;
};

}  // namespace vantor::platform
