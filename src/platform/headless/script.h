// The input script of a headless run: parsing, and the player that acts it
// out in engine time.
//
// One action a line; '#' at the start of a line or after a blank starts a
// comment. `text` and `file` take the rest of the line (trimmed, up to a
// comment), or a double-quoted string in which \" and \\ stand for " and \.
//
//   key NAME [MS] | press NAME [MS] | down NAME | up NAME | wait MS
//   mouse X Y | click X Y [left|right] | text STRING | number N
//   network create | network join A.B.C.D | file PATH | cancel
//   answer ok|yes|no | close | quit
//
// Timing: see ScriptPlayer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/headless/input.h"
#include "platform/script_refill.h"

namespace vantor::platform {

enum class ActionType : uint8_t {
  Key, Press, Down, Up, Wait, Mouse, Click, Text, Number, Network, File, Cancel, Answer, Close, Quit, Menu,
};

struct ScriptAction {
  ActionType type = ActionType::Wait;
  int line = 0;
  uint16_t vk = 0;          // Key, Press, Down, Up, Click (the button)
  uint32_t ms = 0;          // Key, Press, Click: hold time; Wait: duration
  int x = 0, y = 0;         // Mouse, Click
  std::string text;         // Text, File (UTF-8)
  int64_t number = 0;       // Number; Menu: the command identifier
  bool create = false;      // Network: create, else join `address`
  std::array<uint8_t, 4> address{};
  BoxAnswer answer = BoxAnswer::Ok;  // Answer
};

inline constexpr uint32_t kDefaultHoldMs = 50;

// Windows virtual-key code of a script key name; nullopt when unknown.
std::optional<uint16_t> virtualKeyFromName(std::string_view name);

// Parses a whole script. On a syntax error returns nullopt and sets
// `error` to "NAME:LINE: what is wrong".
std::optional<std::vector<ScriptAction>> parseScript(std::string_view text, const std::string& name, std::string& error);

// Kinds of input dialog a script action may answer.
enum class InputKind : uint8_t { Text, Number, Network, File };

struct InputReply {
  enum Outcome : uint8_t { Answered, Cancelled, Exhausted } outcome = Cancelled;
  const ScriptAction* action = nullptr;  // the answering action (Answered)
};

// Acts the script out. Main thread only, except where noted.
//
// Actions run one after another. `wait MS` ends MS ms after the script
// reaches it; down/up/mouse/close/quit act at once; press/key/click press
// at once (key: in a player wait, after its first pass of three polls, and
// kSettleMs after the previous action when that one finished in the same
// wait), release after their
// hold time and finish at the input poll after the one that read the
// release (so the engine always sees the key up between two presses). `close`
// posts Close; `quit` posts Close and makes the next Yes/No box answer Yes.
// When the script is used up and the engine enters a player wait (or is in
// one when a final `wait` ends, or still polls in one kSettleMs after the
// last action finished), ScriptExhausted is posted, once — unless a refill
// gives a line to play on with: that action joins the script at that moment,
// exactly as if it had been the script's next line all along.
class ScriptPlayer {
 public:
  using Post = std::function<void(const Event&)>;
  ScriptPlayer(std::vector<ScriptAction> actions, Clock& clock, HeadlessInput& input, Post post);

  // When the engine pumps (between commands), at an input poll (after the
  // clock moved), and when it enters or leaves a player wait.
  void onPump() {
    if (!usedUp()) run(Moment::Pump);
  }
  void onInputPoll() { run(Moment::InputPoll); }
  void onPlayerWait(bool waiting);

  // A message box opened: the answer the script gives it.
  BoxAnswer answerBox(BoxButtons buttons);
  // The About box opened: true when the current action is `answer ok` or
  // `answer yes` (the home-page button), which it takes; otherwise the box
  // is closed and nothing is taken.
  bool answerAbout();
  // An input dialog of `kind` opened: what answers it.
  InputReply answerInput(InputKind kind);

  void setRefill(ScriptRefill refill) { refill_ = std::move(refill); }
  // The lines the refill gave, in order.
  const std::vector<std::string>& refilled() const { return refilled_; }
  // From the first action again, as the player was made (another run on
  // the same backend).
  void restart();

  bool usedUp() const { return next_ >= actions_.size(); }
  // True when the current action is waiting only for time to pass.
  bool waitingForTime() const;
  size_t position() const { return next_; }

 private:
  enum class Moment : uint8_t { Pump, InputPoll, PlayerWait, Dialog };
  // Long enough for the wait that saw a release to end first (one pass of
  // the polls takes a few milliseconds).
  static constexpr uint32_t kSettleMs = 10;
  // One pass of the keyboard, mouse and joypad polls.
  static constexpr uint32_t kPollsBeforeKey = 3;
  bool keyMayFire(Moment moment) const;
  enum class Phase : uint8_t { NotReached, Reached, Held, Released };
  void run(Moment moment);
  // The pointer to (x, y) of the image, with the move it makes.
  void movePointer(int x, int y);
  bool step(Moment moment);  // false when the current action cannot go on now
  void finish();
  void setKey(uint16_t vk, bool down);
  bool due(uint32_t deadline) const;
  // The script is used up where the engine waits: true when a refill
  // gave the next action, else ScriptExhausted is posted (once).
  bool exhausted(AwaitedInput awaited = AwaitedInput::PlayerWait);

  std::vector<ScriptAction> actions_;
  Clock& clock_;
  HeadlessInput& input_;
  Post post_;
  size_t next_ = 0;
  Phase phase_ = Phase::NotReached;
  uint32_t reachedAt_;     // when the current action became current
  uint32_t deadline_ = 0;  // Wait: its end; Held: the release time
  bool inPlayerWait_ = false;
  uint32_t pollsInWait_ = 0;   // input polls since the player wait began
  bool releaseSeen_ = false;   // Released: a poll has read the release
  bool finishedNow_ = false;   // an action finished in the current moment
  uint32_t waitSerial_ = 0;    // counts the player waits begun
  uint32_t reachedInWait_ = 0; // the wait in which the current action became current (0: none)
  bool quitPending_ = false;
  bool exhaustedPosted_ = false;
  ActionType lastFinished_ = ActionType::Wait;
  ScriptRefill refill_;
  std::vector<std::string> refilled_;
};

}  // namespace vantor::platform
