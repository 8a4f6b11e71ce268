// System commands: 'Z' (window and font settings, random numbers, clocks
// and timers, debug boxes, machine facts, the end of the run) and 'Y'
// (message-window reset, clearing variables, timed waits, random numbers).
#include "core/commands_system.h"

#include <string>

#include "core/messages.h"
#include "graphics/graphics_context.h"
#include "script/player_input.h"
#include "script/variable_run.h"
#include "text/font_description.h"

namespace vantor::core {
namespace {

// "文字列ﾃﾞﾊﾞｯｸﾞ - %s" and "数値ﾃﾞﾊﾞｯｸﾞ - %s", filled with the product text.
constexpr const char* kStringDebugCaption = "\x95\xb6\x8e\x9a\x97\xf1\xc3\xde\xca\xde\xaf\xb8\xde - ";
constexpr const char* kNumberDebugCaption = "\x90\x94\x92l\xc3\xde\xca\xde\xaf\xb8\xde - ";
// "Ｗｉｎｄｏｗｓ"
constexpr const char* kSystemName = "\x82v\x82\x89\x82\x8e\x82\x84\x82\x8f\x82\x97\x82\x93";

// 'Y' 3: m is a time in 1/60 s below this; these two set the wait-cancel switch.
constexpr uint16_t kLongestWait = 1000;
// Both switch values lie above kLongestWait, so they cannot be mistaken for a time, and timedWait
// must test them before its range check.
constexpr uint16_t kWaitCancelOff = 10000;
constexpr uint16_t kWaitCancelOn = 10001;

constexpr uint32_t kKiB = 1024;
// The limit is counted in KiB: 64 * 1024 = 65 536, one more than a 16-bit variable can hold, so
// each value below it fits.
constexpr uint64_t kFactLimitKiB = 64 * 1024;  // 64 MiB

// KiB when below 64 MiB, else 65 535 (also when the system cannot say).
uint16_t kibibytesOrMax(std::optional<uint64_t> bytes) {
  if (!bytes) return 0xFFFF;
  // The division rounds down, so 1535 bytes count as 1 KiB. Exactly 65 535 KiB gives the same
  // number as "too large" or "unknown", and a script cannot tell these apart.
  const uint64_t kib = *bytes / kKiB;
  return kib < kFactLimitKiB ? static_cast<uint16_t>(kib) : 0xFFFF;
}


// Stores consecutive values from v, as far as v's page reaches.
void storeValues(SystemContext& c, script::VariableAddress v, std::initializer_list<uint32_t> values) {
  // The order of the list is the layout the script sees: the first value goes to v, the next to
  // the variable after it.
  script::VariableRun(c.reader.variables(), v, static_cast<uint32_t>(values.size())).store(values);
}

bool decoration(SystemContext& c) {
  const uint8_t b = c.reader.readByte();
  // The value is read before b is looked at, so an unknown b still consumes its operand and the
  // command succeeds without effect.
  const uint16_t value = c.reader.evaluate();
  text::MessageWindow& message = c.messageWindow;
  // Decoration and its colour are written to both windows together to keep them alike. The page
  // check belongs to the message window only, and values above 1 leave it unchanged.
  if (b == 0) {
    message.decoration = c.selectionWindow.decoration = static_cast<uint8_t>(value);
  } else if (b == 1) {
    message.decorationColour = c.selectionWindow.decorationColour = static_cast<uint8_t>(value);
  } else if (b == 3 && value <= 1) {
    message.pageCheck = value == 1;
  }
  return true;
}

bool weight(SystemContext& c) {
  // The operand is in hundreds: 4 gives 400 and 7 gives 700. The product is computed as int, so it
  // does not wrap at 16 bits.
  c.facet.setWeight(c.reader.evaluate() * 100);
  return true;
}

bool settingColour(SystemContext& c) {
  const uint16_t item = c.reader.evaluate();
  const uint16_t value = c.reader.evaluate();
  // Colours and background levels keep only the low 8 bits, so 300 becomes 44. Item 10 uses the
  // full value instead.
  const auto colour = static_cast<uint8_t>(value);
  text::MessageWindow& message = c.messageWindow;
  input::SelectionMenu& selection = c.selectionWindow;
  switch (item) {
    case 0:
      // Without a graphics context the setting is dropped and the command still succeeds.
      if (auto* context = c.screens.context()) context->pictureDrawer().setBankOverride(colour);
      return true;
    case 1: message.textColour = colour; return true;
    case 2: selection.textColour = colour; return true;
    case 3: selection.frameColour = colour; return true;
    case 4: selection.fillColour = colour; return true;
    case 5: message.frameColour = colour; return true;
    case 6: message.fillColour = colour; return true;
    case 7: message.markerColour = colour; return true;
    case 8:
    // Items 8 and 9 are accepted without effect, so a script using them runs on; an item not
    // listed here, such as 12, fails.
    case 9: return true;
    case 10: selection.highlightStyle = value; return true;
    case 11: return true;  // a setting nothing reads
    case 13: message.backgroundLevel = colour; return true;
    case 14: selection.backgroundLevel = colour; return true;
    default: return false;
  }
}

bool debugBox(SystemContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  // The byte selects the operand as well as the action, so each case reads its own and an unknown
  // selector fails with nothing more read.
  switch (r.readByte()) {
    case 0:
    case 1: r.evaluate(); return true;
    case 2: {
      const uint16_t n = r.evaluate();
      const auto& strings = r.strings();
      // An index past the list shows an empty box instead of failing.
      const std::string text = n < strings.size() ? strings[n] : std::string();
      c.platform.dialogs.messageBox(text, std::string(kStringDebugCaption) + kProductText, platform::BoxButtons::Ok);
      return true;
    }
    case 3: {
      const uint16_t n = r.evaluate();
      c.platform.dialogs.messageBox(std::to_string(n), std::string(kNumberDebugCaption) + kProductText,
                                    platform::BoxButtons::Ok);
      return true;
    }
    case 4:
      if (!r.readVariable(true, v)) return false;
      // The byte after the variable is skipped by hand here, because readVariable leaves it in the
      // data.
      r.readByte();
      r.variables().set(v, 0);
      return true;
    default: return false;
  }
}

bool clearAfterMenu(SystemContext& c) {
  const bool on = c.reader.evaluate() != 0;
  c.messageWindow.clearAfterMenu = c.selectionWindow.clearAfterMenu = on;
  return true;
}

bool fixedSize(SystemContext& c) {
  const uint16_t value = c.reader.evaluate();
  // Two separate switches share one operand, and their senses are opposite: 1 turns fixed height
  // on, while 2, the lower of its pair, turns fixed width on. Each pair leaves the other switch
  // alone, and values above 3 do nothing.
  if (value <= 1) c.selectionWindow.fixedHeight = value == 1;
  if (value == 2 || value == 3) c.selectionWindow.fixedWidth = value == 2;
  return true;
}

bool viewCounter(SystemContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  // The counter gets the variable's address, page and index, not its present value; the leading
  // true switches it on.
  c.pictures.viewCounter() = {true, v.page, v.index};
  return true;
}

bool halfWidth(SystemContext& c) {
  const bool on = c.reader.evaluate() != 0;
  c.messageWindow.halfWidth = c.selectionWindow.halfWidth = on;
  return true;
}

bool releaseBit(SystemContext& c) {
  const uint16_t n = c.reader.evaluate();
  const uint16_t f = c.reader.evaluate();
  c.input.setReleaseBit(n, f != 0);
  return true;
}

bool ignored(SystemContext& c) {
  // Nothing is done with the operands, but two expressions and a string must be consumed to reach
  // the next command.
  c.reader.evaluate();
  c.reader.evaluate();
  std::string ignored;
  c.reader.readStringArgument(ignored);
  return true;
}

bool lineSpacing(SystemContext& c) {
  c.messageWindow.lineSpacing = c.reader.evaluate();
  return true;
}

bool messageFontSize(SystemContext& c) {
  c.messageWindow.fontSize = c.reader.evaluate();
  return true;
}

bool randomNumber(SystemContext& c) {
  const uint16_t n = c.reader.evaluate();
  script::VariableAddress v;
  if (!c.reader.readVariable(true, v)) return false;
  c.reader.readByte();
  // The number is drawn only once the variable has been read, so a failed read takes nothing from
  // the random generator.
  c.reader.variables().set(v, c.random.upTo(n));
  return true;
}

bool selectionFontSize(SystemContext& c) {
  c.selectionWindow.fontSize = c.reader.evaluate();
  return true;
}

bool clock(SystemContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t b = r.readByte();
  script::VariableAddress v;
  platform::Clock& clock = c.platform.clock;
  // The time is taken once, before the operands are read, so each case that sets or reads a base
  // or timer works from the same moment.
  const uint32_t now = clock.ticks();
  // Shared ending of the cases that return a time: it reads the target variable, skips the byte
  // after it and stores the low 16 bits. In units of 10 ms, 700 seconds are 70 000 and arrive as
  // 4464.
  auto storeElapsed = [&](uint32_t value) {
    if (!r.readVariable(true, v)) return false;
    r.readByte();
    r.variables().set(v, static_cast<uint16_t>(value));
    return true;
  };
  // This is measured for each selector, before case 1 can move the base.
  const uint32_t elapsed = c.timers.sinceBase(now);
  switch (b) {
    case 0: {
      if (!r.readVariable(true, v)) return false;
      r.readByte();
      // All seven fields come from one reading, so they belong to the same moment even when a
      // minute or day is about to change.
      const platform::LocalTime t = clock.localTime();
      storeValues(c, v, {static_cast<uint32_t>(t.year), static_cast<uint32_t>(t.month), static_cast<uint32_t>(t.day),
                         static_cast<uint32_t>(t.hour), static_cast<uint32_t>(t.minute),
                         static_cast<uint32_t>(t.second), static_cast<uint32_t>(t.weekday)});
      return true;
    }
    case 1: c.timers.setBase(now, r.evaluate()); return true;
    // The four elapsed cases differ only in unit. After 5000 ms, 2 gives 50 (tenths of a second),
    // 3 gives 150 (1/30 s), 4 gives 300 (1/60 s) and 5 gives 500 (1/100 s).
    case 2: return storeElapsed(elapsed / 100);
    // Multiplying before dividing keeps the fraction: 50 ms give 150 / 100 = 1, whereas 50 / 100 *
    // 3 would be 0.
    case 3: return storeElapsed(elapsed * 3 / 100);
    case 4: return storeElapsed(elapsed * 3 / 50);
    case 5: return storeElapsed(elapsed / 10);
    case 10: {
      const uint16_t n = r.evaluate();
      const uint16_t d = r.evaluate();
      const uint16_t s = r.evaluate();
      c.timers.setTimer(now, n, d, s);
      return true;
    }
    case 11: {
      // The timer number precedes the target variable in the data, so it must be read before
      // storeElapsed reads the variable.
      const uint16_t n = r.evaluate();
      return storeElapsed(c.timers.read(now, n));
    }
    case 20:
      // This sleeps on the clock directly and polls no input meanwhile, unlike the wait of 'Y' 3.
      clock.sleep(static_cast<uint32_t>(r.evaluate()) * 10);
      return true;
    default: return false;
  }
}

bool characterDelay(SystemContext& c) {
  const uint16_t value = c.reader.evaluate();
  // 256 means no delay and 261 means 50 ms. Setting the delay does not touch the on/off switch,
  // and 1 or 2 change the switch without losing the delay; 0 and 3 to 255 have no effect.
  if (value > 255) c.messageWindow.charDelay = (value - 256) * 10;
  if (value == 1) c.messageWindow.delayEnabled = false;
  if (value == 2) c.messageWindow.delayEnabled = true;
  return true;
}

bool machineFact(SystemContext& c) {
  script::ScenarioReader& r = c.reader;
  platform::Platform& platform = c.platform;
  script::VariableAddress v;
  // Cases 4 and 5 share this, differing only in whether the whole screen or its visible rectangle
  // is measured. Without a graphics context all three values are stored as zero.
  auto screenFacts = [&c](bool visible) {
    uint32_t w = 0, h = 0, depth = 0;
    if (const auto* context = c.screens.context()) {
      const auto& screen = context->screen();
      w = static_cast<uint32_t>(visible ? screen.visibleRect().width() : screen.width());
      h = static_cast<uint32_t>(visible ? screen.visibleRect().height() : screen.height());
      depth = static_cast<uint32_t>(screen.depth());
    }
    // The target is fixed: page 0 from index 0, so the result variable and the two after it are
    // overwritten.
    storeValues(c, {0, 0}, {w, h, depth});
  };
  switch (r.readByte()) {
    case 0:
      // The false return ends the run for any n; 1 merely delays it until the player quits.
      if (r.evaluate() == 1) c.input.idleUntilQuit();
      return false;
    case 1:
      if (!r.readVariableWithEnd(true, v)) return false;
      r.variables().set(v, 1);
      return true;
    case 2: {
      const uint16_t n = r.evaluate();
      auto& strings = r.strings();
      // An index past the list is ignored and the command still succeeds.
      if (n < strings.size()) strings[n] = kSystemName;
      return true;
    }
    case 3: {
      if (!r.readVariableWithEnd(true, v)) return false;
      // The desktop is asked for its size at this moment. Case 9 has the same layout but uses the
      // values kept in the context from start-up, so comparing the two shows a changed display
      // mode.
      const platform::Size desktop = platform.window.desktopSize();
      storeValues(c, v, {static_cast<uint32_t>(desktop.width), static_cast<uint32_t>(desktop.height),
                         static_cast<uint32_t>(platform.window.desktopDepth())});
      return true;
    }
    case 4: r.evaluate(); screenFacts(false); return true;
    case 5: r.evaluate(); screenFacts(true); return true;
    case 6: r.evaluate(); return true;
    case 7:
      if (!r.readVariableWithEnd(true, v)) return false;
      // The free space is that of the current directory, so the answer depends on where the
      // program is running.
      r.variables().set(v, kibibytesOrMax(platform.files.freeSpace(platform.files.currentDirectory())));
      return true;
    case 8:
      if (!r.readVariableWithEnd(true, v)) return false;
      r.variables().set(v, kibibytesOrMax(platform.process.availableMemory()));
      return true;
    case 9:
      if (!r.readVariableWithEnd(true, v)) return false;
      storeValues(c, v, {static_cast<uint32_t>(c.desktopAtStart.width), static_cast<uint32_t>(c.desktopAtStart.height),
                         static_cast<uint32_t>(c.desktopDepthAtStart)});
      return true;
    case 13: {
      const uint16_t n = r.evaluate();
      // Another n is accepted and leaves the font face as it is.
      if (n == 0) c.facet.setFace(text::kGothicFaceName);
      if (n == 1) c.facet.setFace(text::kMinchoFaceName);
      return true;
    }
    default: return false;
  }
}

// 'Y' 3: wait m / 60 s polling input; the keys polled are ORed into the
// result; with the wait-cancel switch on, any input ends the wait.
bool timedWait(SystemContext& c, uint16_t m) {
  // The switch values only change how later waits behave: no time passes and the result variable
  // is not written.
  if (m == kWaitCancelOff || m == kWaitCancelOn) {
    c.waitCancel = m == kWaitCancelOn;
    return true;
  }
  // The longest accepted wait is m = 999, which is 16 650 ms; larger values fail instead of being
  // shortened.
  if (m >= kLongestWait) return false;
  platform::Clock& clock = c.platform.clock;
  // Multiplying first keeps short waits from vanishing: m = 1 gives 16 ms and m = 60 gives 1000
  // ms.
  const uint32_t duration = static_cast<uint32_t>(m) * 1000 / 60;
  const uint32_t start = clock.ticks();
  // The test subtracts the start from the current ticks in unsigned arithmetic, so it stays right
  // when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks. Comparing with start + duration
  // directly would fail there.
  const script::PollResult polled =
      script::pollUntil(c.input, [&] { return clock.ticks() - start >= duration; }, c.waitCancel, start + duration);
  // The keys are stored however the wait ended, even by quitting; only a quit makes the command
  // return false.
  c.reader.setResult(polled.allKeys);
  return polled.end != script::PollEnd::Quit;
}

bool settingsAndWaits(SystemContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t n = r.evaluate();
  const uint16_t m = r.evaluate();
  // Both operands are read for each n, including those that ignore m, so one test covers all cases
  // before anything is changed.
  if (r.overrun()) return false;
  switch (n) {
    case 1:
      if (m > 1) return false;
      // The cursor is reset for both values of m; only 0 clears the slot too, and it does so
      // first.
      if (m == 0) c.messageWindow.clearSlot(true);
      c.messageWindow.resetCursor();
      return true;
    case 2:
      // The loop starts at index 1, so the result variable at index 0 of page 0 survives.
      for (uint16_t k = 1; k <= 20; ++k) r.variables().set({0, k}, 0);
      return true;
    case 3: return timedWait(c, m);
    // Unlike 'ZR', which writes to a variable named by the script, this puts the random number in
    // the result variable.
    case 4: r.setResult(c.random.upTo(m)); return true;
    // An unknown n is skipped with its operands already consumed, so the script continues at the
    // next command.
    default: return true;
  }
}

using R = script::Rows<SystemContext>;
// Each form must agree with the reads of its handler. A lower-case "v" followed by "b" is a
// variable whose following byte is read separately, as in randomNumber; "V" covers both. The -1 of
// 'Y' stands where other rows have a second letter, as 'Y' tells its actions apart by the value of
// n.
constexpr script::CommandForm kRows[] = {
    R::form<&settingsAndWaits>('Y', -1, "ee", "n 1 reset the message slot (m 0 also clears it); 2 clear v1..v20; 3 wait m/60 s or cancel switch; 4 random 1..m"),
    R::form<&decoration>('Z', 'A', "be", "b 0 decoration, 1 decoration colour of both text windows; 3 page check (v 0/1)"),
    R::form<&weight>('Z', 'B', "e", "font weight = w * 100"),
    R::form<&settingColour>('Z', 'C', "ee", "colour or setting item = v (0 planar bank override, 1-7 window colours, 13/14 background level)"),
    R::form<&debugBox>('Z', 'D', "k", "debug: b 2 box with string n, 3 box with number n, 4 var v = 0, 0/1 expr ignored"),
    R::selected('Z', 'D', "e", "reads v, nothing more", 0),
    R::selected('Z', 'D', "e", "reads v, nothing more", 1),
    R::selected('Z', 'D', "e", "a box showing string variable n", 2),
    R::selected('Z', 'D', "e", "a box showing n in decimal", 3),
    R::selected('Z', 'D', "V", "v = 0", 4),
    R::form<&clearAfterMenu>('Z', 'E', "e", "clear both text windows after a menu when v != 0"),
    R::form<&fixedSize>('Z', 'F', "e", "selection window: 0/1 fixed height off/on, 2/3 fixed width on/off"),
    R::form<&viewCounter>('Z', 'G', "V", "view counter on with base v"),
    R::form<&halfWidth>('Z', 'H', "e", "half-width text in both windows when v != 0"),
    R::form<&releaseBit>('Z', 'I', "ee", "bit n mod 32 of the release mask = f != 0"),
    R::form<&ignored>('Z', 'K', "ees", "read and ignored"),
    R::form<&lineSpacing>('Z', 'L', "e", "message window line spacing = v"),
    R::form<&messageFontSize>('Z', 'M', "e", "message window font size = v"),
    R::form<&randomNumber>('Z', 'R', "evb", "v = random number 1..n (n when n <= 1); the last byte is skipped"),
    R::form<&selectionFontSize>('Z', 'S', "e", "selection window font size = v"),
    R::form<&clock>('Z', 'T', "k", "clock: b 0 date, 1 base, 2-5 elapsed, 10 set timer, 11 read timer, 20 sleep n * 10 ms"),
    R::selected('Z', 'T', "V", "v..v+6 = year, month, day, hour, minute, second, day of the week", 0),
    R::selected('Z', 'T', "e", "clock base = now - n", 1),
    R::selected('Z', 'T', "V", "v = (now - base) / 100", 2),
    R::selected('Z', 'T', "V", "v = (now - base) * 3 / 100", 3),
    R::selected('Z', 'T', "V", "v = (now - base) * 3 / 50", 4),
    R::selected('Z', 'T', "V", "v = (now - base) / 10", 5),
    R::selected('Z', 'T', "eee", "timer n - 1 (0: every timer) gets divisor d and start now - s", 10),
    R::selected('Z', 'T', "eV", "v = (now - start) / divisor of timer n - 1", 11),
    R::selected('Z', 'T', "e", "sleep n * 10 ms", 20),
    R::form<&characterDelay>('Z', 'W', "e", "v > 255 character delay (v - 256) * 10 ms; 1 per-character output off, 2 on"),
    R::form<&machineFact>('Z', 'Z', "k", "machine facts: b 0 end, 1 v = 1, 2 system name, 3/9 desktop, 4/5 screen, 7 disk, 8 memory, 13 face"),
    R::selected('Z', 'Z', "e", "n 1: wait until the player quits; then, and for any other n, end the run", 0),
    R::selected('Z', 'Z', "V", "v = 1", 1),
    R::selected('Z', 'Z', "e", "string variable n = the system's name", 2),
    R::selected('Z', 'Z', "V", "v..v+2 = the desktop's width, height and bits per pixel now", 3),
    R::selected('Z', 'Z', "e", "result variable and the two after it = the screen's width, height, depth", 4),
    R::selected('Z', 'Z', "e", "the same for the visible rectangle", 5),
    R::selected('Z', 'Z', "e", "no further effect", 6),
    R::selected('Z', 'Z', "V", "v = free disk space in KiB (65 535 from 64 MiB on)", 7),
    R::selected('Z', 'Z', "V", "v = available memory in KiB (65 535 from 64 MiB on)", 8),
    R::selected('Z', 'Z', "V", "v..v+2 = the desktop as it was at start-up", 9),
    R::selected('Z', 'Z', "e", "font face: 0 gothic, 1 mincho", 13),
};

}  // namespace

script::FamilyRows<SystemContext> systemRows() { return {kRows}; }

}  // namespace vantor::core
