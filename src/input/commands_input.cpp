// Input: 'IA', 'IC', 'IG', 'IK', 'IM', 'IX', 'IY', 'IZ'.
#include "input/commands_input.h"

#include <vector>

#include "script/variable_run.h"

namespace vantor::input {
namespace {

// The expression is still evaluated so that the reader moves past it; only its value is dropped.
bool ignore(InputContext& c) {
  c.reader.evaluate();
  return true;
}

// The operands are read in the order of the form "eV". The shape is changed only once the variable
// has been read, so a malformed operand leaves the cursor alone.
bool cursorShape(InputContext& c) {
  script::VariableAddress v;
  const uint16_t shape = c.reader.evaluate();
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  const int previous = c.host.setCursorShape(shape);
  c.reader.variables().set(v, static_cast<uint16_t>(previous));
  return true;
}

// All operands are read before the overrun check, so a truncated command polls no key and stores
// nothing. With first = 0x25 and count = 4 the run of variables gets the states of left, up, right
// and down.
bool keys(InputContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t first = r.evaluate();
  const uint16_t count = r.evaluate();
  // Evaluated only to bring the reader to the next command.
  r.evaluate();
  if (r.overrun()) return false;
  std::vector<uint16_t> states;
  // A poll cut short by the end of the run stores nothing.
  if (!c.input.readKeys(first, count, states)) return true;
  script::VariableRun(r.variables(), v, count).store(states.data(), static_cast<uint32_t>(states.size()));
  return true;
}

bool keyWord(InputContext& c) {
  const uint8_t kind = c.reader.readByte();
  if (c.reader.overrun()) return false;
  // Stays 0 when a key wait returns at once because text advance is on, so the result is then 0.
  uint16_t word = 0;
  bool ok = false;
  switch (kind) {
    case 0: ok = c.input.waitKey(word, true); break;
    case 1: ok = c.input.waitKey(word, false); break;
    case 2: ok = c.input.pollMouse(word); break;
    case 3: ok = c.input.pollKeyboard(word); break;
    case 4:
    case 5: ok = c.input.pollJoypad(word); break;
    case 6: ok = c.input.pollAll(word); break;
    default: return false;
  }
  if (!ok) return false;
  c.reader.setResult(word);
  return true;
}

// The poll comes before the pointer is read because it handles a window message first. With the
// pointer outside the screen only the result is written; x and y keep their old values.
bool mouse(InputContext& c) {
  script::VariableAddress x;
  script::VariableAddress y;
  if (!c.reader.readVariableWithEnd(true, x) || !c.reader.readVariableWithEnd(true, y)) return false;
  uint16_t word = 0;
  if (!c.input.pollMouse(word)) return false;
  platform::PointerPoint at;
  if (!c.input.pointerOnScreen(at)) {
    c.reader.setResult(0);
    return true;
  }
  c.reader.setResult(word);
  c.reader.variables().set(x, static_cast<uint16_t>(at.x));
  c.reader.variables().set(y, static_cast<uint16_t>(at.y));
  return true;
}

bool textAdvanceState(InputContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  c.reader.variables().set(v, c.host.textAdvance() ? 1 : 0);
  return true;
}

// Modes 2 and 3 touch only the menu setting, which the ']' command consults before and after its
// menu. Every value besides 0, 2 and 3 turns text advance on, so 1 and 7 act alike.
bool textAdvance(InputContext& c) {
  const uint16_t mode = c.reader.evaluate();
  if (mode == 0) c.host.textAdvanceOff();
  else if (mode == 2) c.host.setMenuStopsTextAdvance(true);
  else if (mode == 3) c.host.setMenuStopsTextAdvance(false);
  else c.host.textAdvanceOn();
  return true;
}

bool glide(InputContext& c) {
  const uint16_t x = c.reader.evaluate();
  const uint16_t y = c.reader.evaluate();
  // Checked after both coordinates, so a command cut short does not move the pointer.
  if (c.reader.overrun()) return false;
  c.host.glideCursorTo(x, y);
  return true;
}

using R = script::Rows<InputContext>;
// Each operand string must match the order in which its handler reads: 'e' an expression, 'V' a
// variable, 'b' a byte.
constexpr script::CommandForm kRows[] = {
    R::form<&ignore>('I', 'A', "e", "read an expression and do nothing"),
    R::form<&cursorShape>('I', 'C', "eV", "v = the previous cursor shape; the cursor becomes shape e (0 to 13)"),
    R::form<&keys>('I', 'G', "Veee", "v.. = 1 or 0 for the count keys from virtual-key code first (last expression unused)"),
    R::form<&keyWord>('I', 'K', "b", "result = key word: 0 key wait with guard, 1 without, 2 mouse, 3 keyboard, 4/5 joypad, 6 all"),
    R::form<&mouse>('I', 'M', "VV", "poll the mouse; inside the screen: result = key word, x, y = pointer; else result = 0"),
    R::form<&textAdvanceState>('I', 'X', "V", "v = 1 when text advance is on, else 0"),
    R::form<&textAdvance>('I', 'Y', "e", "0 text advance off, 2/3 menus stop text advance or not, else text advance on"),
    R::form<&glide>('I', 'Z', "ee", "glide the mouse pointer to screen point (x, y) over 100 ms"),
};

}  // namespace

script::FamilyRows<InputContext> inputRows() { return {kRows}; }

}  // namespace vantor::input
