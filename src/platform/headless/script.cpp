/*
 * Parses the input script and plays it against the virtual clock. parseScript turns each line that
 * holds an action into a ScriptAction; the player then keeps one current action, next_, and a
 * phase that says how far it has got. Pumps, input polls, player waits and dialogs call run, which
 * steps through actions until one must wait for time, polls or a dialog. The dialog methods call
 * run first and then look at the action that stopped it. Everything that completes an action goes
 * through finish, which also sets the time from which the next one counts.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cctype>

namespace vantor::platform {
namespace {

// '\r' counts as a blank, so lines ending in CR LF parse like those ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Cuts a comment: '#' at the start or after a blank.
std::string_view stripComment(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The blank before '#' matters: `file a#1.dat #old` keeps `a#1.dat` and loses only the last
    // word.
    if (text[i] == '#' && (i == 0 || isBlank(text[i - 1]))) return text.substr(0, i);
  }
  return text;
}

// The views point into `text`, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !isBlank(text[pos])) ++pos;
    if (pos > start) out.push_back(text.substr(start, pos - start));
  }
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast is needed because tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  // from_chars skips no blanks and takes no leading '+', and the whole text must be used: `12x`
  // and a value too large for T both give nullopt.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::array<uint8_t, 4>> parseAddress(std::string_view text) {
  std::array<uint8_t, 4> address{};
  for (int i = 0; i < 4; ++i) {
    const size_t dot = i < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    auto octet = parseNumber<unsigned>(text.substr(0, dot));
    // A part may have at most three digits, so `0010` is refused although its value would fit.
    if (!octet || *octet > 255 || dot > 3) return std::nullopt;
    address[static_cast<size_t>(i)] = static_cast<uint8_t>(*octet);
    text.remove_prefix(i < 3 ? dot + 1 : dot);
  }
  return address;
}

// The string argument of text/file: quoted, or the rest of the line.
std::optional<std::string> stringArgument(std::string_view rest, std::string& problem) {
  rest = trim(rest);
  // Without an opening quote the comment is cut first; within quotes a '#' is ordinary text.
  if (rest.empty() || rest.front() != '"') {
    rest = trim(stripComment(rest));
    if (rest.empty()) {
      problem = "expected a string";
      return std::nullopt;
    }
    return std::string(rest);
  }
  std::string out;
  for (size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      if (!trim(stripComment(rest.substr(i + 1))).empty()) {
        problem = "unexpected text after the closing quote";
        return std::nullopt;
      }
      return out;
    }
    if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) ++i;
    out += rest[i];
  }
  problem = "missing closing quote";
  return std::nullopt;
}

// Reads typed arguments by position. The readers report an error by returning nullopt and setting
// `problem`. key and coordinate index args directly, so count must have proved that the argument
// exists.
struct LineParser {
  std::vector<std::string_view> args;  // after the verb
  std::string problem;

  bool count(size_t minimum, size_t maximum) {
    if (args.size() < minimum) problem = "missing argument";
    else if (args.size() > maximum) problem = "too many arguments";
    return problem.empty();
  }
  std::optional<uint16_t> key(size_t index) {
    auto vk = virtualKeyFromName(args[index]);
    if (!vk) problem = "unknown key '" + std::string(args[index]) + "'";
    return vk;
  }
  // A missing argument is no error here: it gives the fallback. Only one that is present and
  // malformed fails.
  std::optional<uint32_t> ms(size_t index, uint32_t fallback) {
    if (index >= args.size()) return fallback;
    auto value = parseNumber<uint32_t>(args[index]);
    if (!value) problem = "expected milliseconds, got '" + std::string(args[index]) + "'";
    return value;
  }
  std::optional<int> coordinate(size_t index) {
    auto value = parseNumber<int>(args[index]);
    if (!value) problem = "expected a coordinate, got '" + std::string(args[index]) + "'";
    return value;
  }
};

// Fills `action` from one line; false with `problem` set on an error.
bool parseAction(std::string_view verb, std::string_view rest, ScriptAction& action, std::string& problem) {
  LineParser p;
  // Splitting suits the verbs with plain words. `text` and `file` go back to `rest` instead, since
  // their blanks and quoted '#' characters must survive.
  p.args = words(stripComment(rest));
  auto fail = [&] {
    problem = p.problem;
    return false;
  };
  // Verbs are matched in exact case, unlike key names.
  if (verb == "key" || verb == "press") {
    action.type = verb == "key" ? ActionType::Key : ActionType::Press;
    if (!p.count(1, 2)) return fail();
    auto vk = p.key(0);
    auto ms = p.ms(1, kDefaultHoldMs);
    if (!vk || !ms) return fail();
    action.vk = *vk;
    action.ms = *ms;
  } else if (verb == "down" || verb == "up") {
    action.type = verb == "down" ? ActionType::Down : ActionType::Up;
    if (!p.count(1, 1)) return fail();
    auto vk = p.key(0);
    if (!vk) return fail();
    action.vk = *vk;
  } else if (verb == "wait") {
    action.type = ActionType::Wait;
    if (!p.count(1, 1)) return fail();
    auto ms = p.ms(0, 0);
    if (!ms) return fail();
    action.ms = *ms;
  } else if (verb == "mouse" || verb == "click") {
    action.type = verb == "mouse" ? ActionType::Mouse : ActionType::Click;
    if (!p.count(2, action.type == ActionType::Click ? 3 : 2)) return fail();
    auto x = p.coordinate(0);
    // y is read only after a good x, so that the message about a bad x is not overwritten.
    auto y = x ? p.coordinate(1) : std::nullopt;
    if (!x || !y) return fail();
    action.x = *x;
    action.y = *y;
    action.vk = kVkLButton;
    action.ms = kDefaultHoldMs;
    // A third argument can exist only for `click`; without it the left button set above stays.
    if (p.args.size() == 3) {
      if (p.args[2] == "right") action.vk = kVkRButton;
      else if (p.args[2] != "left") return problem = "expected left or right", false;
    }
  } else if (verb == "text" || verb == "file") {
    action.type = verb == "text" ? ActionType::Text : ActionType::File;
    auto text = stringArgument(rest, problem);
    if (!text) return false;
    action.text = *text;
  } else if (verb == "number") {
    action.type = ActionType::Number;
    if (!p.count(1, 1)) return fail();
    auto number = parseNumber<int64_t>(p.args[0]);
    if (!number) return problem = "expected a number, got '" + std::string(p.args[0]) + "'", false;
    action.number = *number;
  } else if (verb == "network") {
    action.type = ActionType::Network;
    if (!p.count(1, 2)) return fail();
    // The size is tested with the word, so `network create X` and a bare `network join` both reach
    // the error below.
    if (p.args[0] == "create" && p.args.size() == 1) {
      action.create = true;
    } else if (p.args[0] == "join" && p.args.size() == 2) {
      auto address = parseAddress(p.args[1]);
      if (!address) return problem = "expected an address A.B.C.D, got '" + std::string(p.args[1]) + "'", false;
      action.address = *address;
    } else {
      return problem = "expected 'network create' or 'network join A.B.C.D'", false;
    }
  } else if (verb == "menu") {
    action.type = ActionType::Menu;
    if (!p.count(1, 1)) return fail();
    auto id = parseNumber<int64_t>(p.args[0]);
    if (!id || *id < 0 || *id > 65535) return problem = "expected a command number, got '" + std::string(p.args[0]) + "'", false;
    action.number = *id;
  } else if (verb == "answer") {
    action.type = ActionType::Answer;
    if (!p.count(1, 1)) return fail();
    if (p.args[0] == "ok") action.answer = BoxAnswer::Ok;
    else if (p.args[0] == "yes") action.answer = BoxAnswer::Yes;
    else if (p.args[0] == "no") action.answer = BoxAnswer::No;
    else return problem = "expected ok, yes or no", false;
  } else if (verb == "cancel" || verb == "close" || verb == "quit") {
    action.type = verb == "cancel" ? ActionType::Cancel : verb == "close" ? ActionType::Close : ActionType::Quit;
    if (!p.count(0, 0)) return fail();
  } else {
    problem = "unknown action '" + std::string(verb) + "'";
    return false;
  }
  return true;
}

}  // namespace

std::optional<uint16_t> virtualKeyFromName(std::string_view name) {
  static constexpr std::pair<std::string_view, uint16_t> kNamed[] = {
      {"Up", 0x26},    {"Down", 0x28},  {"Left", 0x25}, {"Right", 0x27}, {"Enter", 0x0D},
      {"Space", 0x20}, {"Escape", 0x1B}, {"Tab", 0x09}, {"KP2", 0x62},   {"KP4", 0x64},
      {"KP6", 0x66},   {"KP8", 0x68},   {"LButton", 0x01}, {"RButton", 0x02},
  };
  for (const auto& [known, vk] : kNamed) {
    if (equalsIgnoringCase(name, known)) return vk;
  }
  // For letters and digits the virtual-key code equals the upper-case ASCII code: `a` gives 0x41.
  // A lone `F` is settled here as a letter, before the function keys.
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint16_t>(c);
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    // F5 gives 0x70 + 5 - 1 = 0x74. The test on name[1] refuses a leading zero, as in `F05`.
    auto number = parseNumber<int>(name.substr(1));
    if (number && *number >= 1 && *number <= 12 && name[1] != '0') return static_cast<uint16_t>(0x70 + *number - 1);
  }
  return std::nullopt;
}

// Stops at the first bad line and returns no actions at all, with an error such as `demo:3:
// missing argument`.
std::optional<std::vector<ScriptAction>> parseScript(std::string_view text, const std::string& name, std::string& error) {
  std::vector<ScriptAction> actions;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the numbers match the text as
    // written.
    ++lineNumber;
    if (trim(stripComment(line)).empty()) continue;
    size_t verbEnd = 0;
    while (verbEnd < line.size() && !isBlank(line[verbEnd])) ++verbEnd;
    ScriptAction action;
    action.line = lineNumber;
    std::string problem;
    if (!parseAction(line.substr(0, verbEnd), line.substr(verbEnd), action, problem)) {
      error = name + ":" + std::to_string(lineNumber) + ": " + problem;
      return std::nullopt;
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

// reachedAt_ is initialised through clock_, so clock_ must be declared before it in the class.
ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> actions, Clock& clock, HeadlessInput& input, Post post)
    : actions_(std::move(actions)), clock_(clock), input_(input), post_(std::move(post)), reachedAt_(clock_.ticks()) {}

// Goes back to the first action. Lines added by refills remain in actions_ and are played again as
// part of the script.
void ScriptPlayer::restart() {
  next_ = 0;
  phase_ = Phase::NotReached;
  reachedAt_ = clock_.ticks();
  deadline_ = 0;
  inPlayerWait_ = false;
  pollsInWait_ = 0;
  releaseSeen_ = false;
  finishedNow_ = false;
  waitSerial_ = 0;
  reachedInWait_ = 0;
  quitPending_ = false;
  exhaustedPosted_ = false;
  lastFinished_ = ActionType::Wait;
}

bool ScriptPlayer::due(uint32_t deadline) const {
  // The signed difference keeps this right when the 32-bit tick wraps: for deadline 5 and tick
  // 0xFFFFFFFE it is -7, not yet due. It holds for distances below 2^31 ms.
  return static_cast<int32_t>(clock_.ticks() - deadline) >= 0;
}

void ScriptPlayer::setKey(uint16_t vk, bool down) {
  input_.setKey(vk, down);
  // Mouse buttons exist both as key state and as events, so they also post one, with the pointer's
  // place at that moment. The state is set first, so whoever handles the event finds it already
  // changed.
  if (vk == kVkLButton || vk == kVkRButton) {
    const MousePoint at = input_.mouse();
    Event event;
    event.type = EventType::MouseButton;
    event.code = vk == kVkLButton ? 1 : 2;
    event.flag = down;
    event.x = at.x;
    event.y = at.y;
    post_(event);
  }
}

namespace {

AwaitedInput awaitedFor(InputKind kind) {
  switch (kind) {
    case InputKind::Text: return AwaitedInput::Text;
    case InputKind::Number: return AwaitedInput::Number;
    case InputKind::Network: return AwaitedInput::Network;
    case InputKind::File: return AwaitedInput::File;
  }
  return AwaitedInput::PlayerWait;
}

}  // namespace

// Tries to get one more action when the script has run out; true means that there is a new current
// action. Otherwise it posts ScriptExhausted, at most once until restart, and later calls return
// false without asking for a refill.
bool ScriptPlayer::exhausted(AwaitedInput awaited) {
  if (exhaustedPosted_) return false;
  if (refill_) {
    const std::string line = refill_(awaited);
    std::string error;
    auto actions = line.empty() ? std::nullopt : parseScript(line, "refill", error);
    // A refill must be one valid action. An empty line, a parse error or several actions all count
    // as the end of the script.
    if (actions && actions->size() == 1) {
      refilled_.push_back(line);
      // This may move the elements of actions_, so no reference into it may be used after a call
      // that can get here.
      actions_.push_back(std::move(actions->front()));
      return true;
    }
  }
  exhaustedPosted_ = true;
  Event event;
  event.type = EventType::ScriptExhausted;
  post_(event);
  return false;
}

// A key goes to a wait that has made one pass of its polls without it (so
// that a repeat guard sees a new press). When the action before it finished
// in this same wait, the wait goes on polling for a while first: a wait
// that the previous key ended is over by then, and this key goes to the
// next one.
bool ScriptPlayer::keyMayFire(Moment moment) const {
  // finishedNow_ holds a key back when another action finished in this same run, so the press
  // comes at a later poll at the earliest.
  if (!inPlayerWait_ || moment != Moment::InputPoll || finishedNow_) return false;
  if (pollsInWait_ < kPollsBeforeKey) return false;
  // If the action before ended outside this wait, the poll count is enough; if it ended within it,
  // kSettleMs must also have passed.
  return reachedInWait_ != waitSerial_ || due(reachedAt_ + kSettleMs);
}

void ScriptPlayer::finish() {
  finishedNow_ = true;
  // 0 stands for no wait: onPlayerWait raises the serial before anything runs, so the first wait
  // has serial 1.
  reachedInWait_ = inPlayerWait_ ? waitSerial_ : 0;
  lastFinished_ = actions_[next_].type;
  ++next_;
  phase_ = Phase::NotReached;
  // The next `wait` counts from this tick, not from when it is first looked at.
  reachedAt_ = clock_.ticks();
  // A last `wait` that ends during a player wait asks for more at once. After other last actions,
  // run lets kSettleMs pass first, as the wait may still end because of them.
  if (usedUp() && inPlayerWait_ && lastFinished_ == ActionType::Wait) exhausted();
}

void ScriptPlayer::run(Moment moment) {
  finishedNow_ = false;
  for (;;) {
    // Several actions can finish in one moment, such as `mouse` followed by `menu`; the loop stops
    // at the first that is not complete.
    while (!usedUp() && step(moment)) {
    }
    // Used up in the middle of a player wait (a key held into it was let
    // go) and the wait goes on polling: nothing more can end it. A line
    // refilled here is played in this same moment.
    if (moment != Moment::InputPoll || !usedUp() || !inPlayerWait_ || !due(reachedAt_ + kSettleMs)) break;
    if (!exhausted()) break;
  }
  // Counted after the steps, so a key tested during the first poll of a wait still sees 0 polls.
  if (moment == Moment::InputPoll && inPlayerWait_) ++pollsInWait_;
}

void ScriptPlayer::movePointer(int x, int y) {
  input_.setMouse(x, y);
  Event event;
  event.type = EventType::MouseMove;
  event.x = x;
  event.y = y;
  post_(event);
}

// Does what the current action can do now; true when it finished, false when it stays current. The
// caller must have checked that the script is not used up.
bool ScriptPlayer::step(Moment moment) {
  const ScriptAction& action = actions_[next_];
  if (phase_ == Phase::NotReached) {
    phase_ = Phase::Reached;
    // If the action before ended at tick 1000, `wait 500` is over at 1500, even when it is first
    // looked at at 1400.
    if (action.type == ActionType::Wait) deadline_ = reachedAt_ + action.ms;
  }
  switch (action.type) {
    case ActionType::Wait:
      if (!due(deadline_)) return false;
      break;
    case ActionType::Down:
    case ActionType::Up:
      setKey(action.vk, action.type == ActionType::Down);
      break;
    case ActionType::Mouse:
      movePointer(action.x, action.y);
      break;
    case ActionType::Menu: {
      Event event;
      event.type = EventType::Command;
      event.code = static_cast<uint32_t>(action.number);
      post_(event);
      break;
    }
    case ActionType::Close:
    case ActionType::Quit: {
      // Both verbs post Close; `quit` also has the next Yes/No box answered with Yes.
      if (action.type == ActionType::Quit) quitPending_ = true;
      Event event;
      event.type = EventType::Close;
      post_(event);
      break;
    }
    case ActionType::Key:
    case ActionType::Press:
    case ActionType::Click:
      // Down, hold and release can span many calls, with phase_ keeping the place between them.
      // Only `key` waits for a suitable player wait; `press` and `click` go down at whatever
      // moment they are reached.
      if (phase_ == Phase::Reached) {
        if (action.type == ActionType::Key && !keyMayFire(moment)) return false;
        if (action.type == ActionType::Click) movePointer(action.x, action.y);
        setKey(action.vk, true);
        deadline_ = clock_.ticks() + action.ms;
        phase_ = Phase::Held;
      }
      // Tested straight after the press rather than in an else, so a hold of 0 ms goes down and up
      // in one call.
      if (phase_ == Phase::Held && due(deadline_)) {
        setKey(action.vk, false);
        phase_ = Phase::Released;
        releaseSeen_ = false;
      }
      // With `key Enter 50` pressed at tick 1000, the first poll at or after 1050 releases it and
      // sets releaseSeen_; the poll after that finishes the action. A release made at a pump or in
      // a dialog needs two further polls.
      if (phase_ != Phase::Released || moment != Moment::InputPoll) return false;
      // The poll after this moment reads the release; the action finishes
      // at the poll after that one.
      if (!releaseSeen_) {
        releaseSeen_ = true;
        return false;
      }
      break;
    case ActionType::Text:
    case ActionType::Number:
    case ActionType::Network:
    case ActionType::File:
    case ActionType::Cancel:
    case ActionType::Answer:
      return false;  // finished by the dialog it answers
  }
  // `action` must not be read after this call, because finishing a `wait` may refill and move the
  // list.
  finish();
  return true;
}

void ScriptPlayer::onPlayerWait(bool waiting) {
  inPlayerWait_ = waiting;
  pollsInWait_ = 0;
  // Raised before run, so that an action finished at the start of this wait is recorded as
  // belonging to it.
  if (waiting) ++waitSerial_;
  if (!waiting) return;
  run(Moment::PlayerWait);
  // A line refilled here is not played at once; it waits for the next moment.
  if (usedUp()) exhausted();
}

bool ScriptPlayer::waitingForTime() const {
  if (usedUp()) return false;
  const ActionType type = actions_[next_].type;
  // These are the states that time alone can end. A released key still needs input polls, and a
  // dialog action needs its dialog.
  return type == ActionType::Wait || phase_ == Phase::Held;
}

BoxAnswer ScriptPlayer::answerBox(BoxButtons buttons) {
  run(Moment::Dialog);
  const bool yesNo = buttons == BoxButtons::YesNo;
  // An OK box leaves the mark for a later Yes/No box. No action is consumed, so an `answer` after
  // `quit` stays for the box after this one.
  if (quitPending_ && yesNo) {
    quitPending_ = false;
    return BoxAnswer::Yes;
  }
  if (!usedUp() && actions_[next_].type == ActionType::Answer) {
    const BoxAnswer wanted = actions_[next_].answer;
    finish();
    if (!yesNo) return BoxAnswer::Ok;  // the only button there is
    return wanted == BoxAnswer::No ? BoxAnswer::No : BoxAnswer::Yes;
  }
  // The current action is left in place when it does not answer the box.
  return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

bool ScriptPlayer::answerAbout() {
  run(Moment::Dialog);
  if (usedUp() || actions_[next_].type != ActionType::Answer) return false;
  // `answer no` is used up as well, but closes the box without the home page.
  const bool homePage = actions_[next_].answer != BoxAnswer::No;
  finish();
  return homePage;
}

// Loops until an action decides the dialog. Refills and waits lead to another round, in which run
// first plays whatever has become due.
InputReply ScriptPlayer::answerInput(InputKind kind) {
  for (;;) {
    run(Moment::Dialog);
    if (usedUp()) {
      if (exhausted(awaitedFor(kind))) continue;
      return {InputReply::Exhausted, nullptr};
    }
    const ScriptAction& action = actions_[next_];
    const bool matches = (kind == InputKind::Text && action.type == ActionType::Text) ||
                         (kind == InputKind::Number && action.type == ActionType::Number) ||
                         (kind == InputKind::Network && action.type == ActionType::Network) ||
                         (kind == InputKind::File && action.type == ActionType::File);
    if (matches) {
      finish();
      // The pointer stays good because finish refills only after a `wait`, which a matching action
      // is not. It lasts until the list next grows.
      return {InputReply::Answered, &action};
    }
    if (action.type == ActionType::Cancel) {
      finish();
      return {InputReply::Cancelled, nullptr};
    }
    // Another action cancels the dialog but stays current: a `key` found here is still pressed
    // later.
    if (action.type != ActionType::Wait) return {InputReply::Cancelled, nullptr};
    // The wait is over as far as the script is concerned: time moves to its end.
    const auto left = static_cast<int32_t>(deadline_ - clock_.ticks());
    if (left > 0) clock_.sleep(static_cast<uint32_t>(left));
    finish();
  }
}

}  // namespace vantor::platform
