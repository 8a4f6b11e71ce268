// String commands: 'M' and 'X'.
#include "core/commands_string.h"

#include "core/string_variables.h"
#include "script/variable_run.h"

namespace vantor::core {
namespace {

// "異常終了": an 'MN' sub-command the engine does not know.
constexpr const char* kAbnormalEndMessage = "\x88\xd9\x8f\xed\x8f\x49\x97\xb9";

// The values from `at` to the first one holding a zero byte, or the page end.
std::vector<uint16_t> loadText(script::VariableBank& vars, script::VariableAddress at) {
  // The run asks for UINT32_MAX values, so its own size sets the limit. The value holding the zero
  // byte is pushed as well: with 0x4241 and then 0x0043, both are kept and the loop ends at the
  // second, whose high byte is zero.
  std::vector<uint16_t> values;
  const script::VariableRun run(vars, at, UINT32_MAX);
  for (uint32_t k = 0; k < run.size(); ++k) {
    const uint16_t value = run.get(k);
    values.push_back(value);
    // One value carries two bytes of text, so the end of the text can fall in either half and both
    // must be tested.
    if ((value & 0xFF) == 0 || (value >> 8) == 0) break;
  }
  return values;
}

// The dialog commands ask this last, after storing their result. A quit or an ended run then makes
// the handler return false although the input was already processed.
bool stopping(const StringContext& c) { return c.host.quitRequested() || c.run.ended(); }

bool appendString(StringContext& c) {
  const uint16_t i = c.reader.evaluate();
  // Overrun is tested once, after the last operand and before anything changes, so a command cut
  // short by the end of its data leaves the message text alone. The other handlers that change
  // strings keep the same order.
  if (c.reader.overrun()) return false;
  c.pendingText += stringAt(c.reader.strings(), i);
  return true;
}

bool append(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t b = r.evaluate();
  if (r.overrun()) return false;
  StringList& strings = r.strings();
  // The sum is a new string, complete before setString runs, so a equal to b is fine: "AB" becomes
  // "ABAB".
  setString(strings, a, stringAt(strings, a) + stringAt(strings, b));
  return true;
}

bool compare(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t b = r.evaluate();
  if (r.overrun()) return false;
  r.setResult(stringAt(r.strings(), a) == stringAt(r.strings(), b) ? 1 : 0);
  return true;
}

// 'MD' (E false) and 'ME' (E true).
template <bool E>
bool cutJoin(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  StringList& strings = r.strings();
  const uint16_t a = r.evaluate();
  // The operands must be read in the order of the form row: a, k, b, s, n. 'MD' has no k or s in
  // its data, so nothing may be read for them; as zeros they keep no characters of S[a] and start
  // at the beginning of S[b].
  const uint16_t k = E ? r.evaluate() : 0;
  const uint16_t b = r.evaluate();
  const uint16_t s = E ? r.evaluate() : 0;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  // An index past the list changes nothing, yet the command succeeds; the false return is kept for
  // operands that could not be read.
  if (a >= strings.size() || b >= strings.size()) return true;
  // An empty optional leaves S[a] as it was. The joined text is a separate string, so a and b may
  // be the same index.
  if (auto joined = cutAndJoin(strings[a], k, strings[b], s, n)) strings[a] = std::move(*joined);
  return true;
}

bool find(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  StringList& strings = r.strings();
  script::VariableAddress v;
  // The variable comes before the three expressions in the data, so it has to be read first even
  // though it is written last.
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t a = r.evaluate();
  const uint16_t b = r.evaluate();
  const uint16_t s = r.evaluate();
  if (r.overrun()) return false;
  // This stays empty both for an index outside the list and for a search without a match, so the
  // script sees 255 in either case and v keeps its old value. A result of 0 means found; the
  // distance itself goes to v.
  std::optional<uint16_t> distance;
  if (a < strings.size() && b < strings.size()) distance = findFrom(strings[a], strings[b], s);
  if (distance) {
    r.setResult(0);
    r.variables().set(v, *distance);
  } else {
    r.setResult(255);
  }
  return true;
}

bool captureSetting(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t k = r.readByte();
  if (r.overrun()) return false;
  text::MessageCapture& capture = c.capture;
  // The selector decides the kind of operand: 5 and 7 are followed by a variable, the rest by an
  // expression. That is why they are handled before the switch, which works on a value already
  // read.
  if (k == 5 || k == 7) {
    script::VariableAddress v;
    if (!r.readVariableWithEnd(true, v)) return false;
    // Only 7 writes to the variable, measuring the string at the current capture index; 5 just
    // moves the reader past its operand.
    if (k == 7) r.variables().set(v, lengthInCharacters(stringAt(r.strings(), capture.index)));
    return true;
  }
  const uint16_t v = r.evaluate();
  if (r.overrun()) return false;
  switch (k) {
    case 0:
      capture.on = v != 0;
      return true;
    case 1:
      capture.start = v;
      return true;
    case 2:
      // The sense is reversed compared with case 0: zero turns line splitting on.
      capture.lineSplit = v == 0;
      return true;
    case 3:
      // The range is checked on the full 16-bit value, before the cast; otherwise 256 would be cut
      // to mode 0 and accepted.
      if (v > 3) return false;
      capture.mode = static_cast<uint8_t>(v);
      return true;
    case 4:
      // v is relative to the start set by case 1: start 10 and v 3 select string 13. Setting a new
      // start later does not move the index until this case runs again.
      capture.index = capture.start + v;
      capture.emptyTarget(r.strings());
      return true;
    case 6:
      if (v > 2) return false;
      // Stepping back does not empty the string, so text captured there earlier is kept.
      if (v == 0) {
        --capture.index;
      } else if (v == 1 || !stringAt(r.strings(), capture.index).empty()) {
        // The index moves before emptying, so the new target is cleared and not the text just
        // captured. v 2 gets here only when the current string has text; an empty one stays the
        // target.
        ++capture.index;
        capture.emptyTarget(r.strings());
      }
      return true;
    case 100:
      c.messageDisplay = v != 0;
      return true;
    default:
      return false;
  }
}

bool number(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t n = r.evaluate();
  const uint16_t v = r.evaluate();
  if (r.overrun()) return false;
  setString(r.strings(), a, fullWidthNumberText(n, v));
  return true;
}

bool textInput(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t n = r.evaluate();
  std::string prompt;
  r.readStringArgument(prompt);
  if (r.overrun()) return false;
  // The dialog works on a copy that starts with the current S[a], so a cancelled input leaves the
  // stored string untouched.
  std::string text = stringAt(r.strings(), a);
  // Without dialogs the count is -1, which the lines below treat like a cancelled input.
  const int characters = (c.inputDialogs != nullptr ? c.inputDialogs->askText(text, n, prompt) : -1);
  // Zero characters still count as an accepted input and are stored, but the result is then 0,
  // just as after a cancel.
  if (characters >= 0) setString(r.strings(), a, text);
  r.setResult(static_cast<uint16_t>(characters > 0 ? characters : 0));
  return !stopping(c);
}

bool inplaceEdit(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t x = r.evaluate();
  const uint16_t y = r.evaluate();
  const uint16_t size = r.evaluate();
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  std::string text = stringAt(r.strings(), a);
  // Only a return of 1 stores the edited text; a missing dialog object or another return leaves
  // S[a] alone and gives 0.
  if (c.inputDialogs != nullptr && c.inputDialogs->askInplace(x, y, size, text, n) == 1) {
    setString(r.strings(), a, text);
    // The count is byte pairs up to the first zero byte, so 6 bytes give 3 characters. The stored
    // string is the whole text.
    r.setResult(static_cast<uint16_t>(untilZero(text).size() / 2));
  } else {
    r.setResult(0);
  }
  return !stopping(c);
}

bool length(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t a = r.evaluate();
  if (r.overrun()) return false;
  r.variables().set(v, lengthInCharacters(stringAt(r.strings(), a)));
  return true;
}

bool copy(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  const uint16_t b = r.evaluate();
  if (r.overrun()) return false;
  // The explicit copy means setString does not receive a reference into the list it is changing.
  setString(r.strings(), a, std::string(stringAt(r.strings(), b)));
  return true;
}

bool variables(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t k = r.readByte();
  if (r.overrun()) return false;
  // An unknown sub-command is refused before its operands are read, since their layout depends on
  // k.
  if (k > 1) {
    c.dialogs.messageBox(kAbnormalEndMessage, std::nullopt, platform::BoxButtons::Ok);
    return false;
  }
  const uint16_t a = r.evaluate();
  script::VariableAddress v;
  if (!r.readVariable(true, v)) return false;
  // One more byte follows the variable in the data. It is read and dropped so that the next
  // command starts in the right place.
  r.readByte();
  if (r.overrun()) return false;
  if (k == 0) {
    const std::string_view text = untilZero(stringAt(r.strings(), a));
    const std::vector<uint16_t> packed = packText(text);
    script::VariableRun(r.variables(), v, static_cast<uint32_t>(packed.size()))
        .store(packed.data(), static_cast<uint32_t>(packed.size()));
    // The result counts bytes of text, not variables: four two-byte characters give 8. It is the
    // length of the source text even when the page has no room for all of it.
    r.setResult(static_cast<uint16_t>(text.size()));
  } else {
    std::string text = unpackText(loadText(r.variables(), v));
    setString(r.strings(), a, text);
    r.setResult(static_cast<uint16_t>(text.size()));
  }
  return true;
}

bool padded(StringContext& c) {
  const uint16_t a = c.reader.evaluate();
  const uint16_t n = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // S[a] itself is not changed; only the copy added to the message text is cut or filled.
  c.pendingText += cutOrFill(stringAt(c.reader.strings(), a), n);
  return true;
}

bool set(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t a = r.evaluate();
  std::string text;
  r.readStringArgument(text);
  if (r.overrun()) return false;
  setString(r.strings(), a, text);
  return true;
}

bool title(StringContext& c) {
  std::string title;
  c.reader.readStringArgument(title);
  if (c.reader.overrun()) return false;
  c.host.setTitle(title);
  return true;
}

bool ignore(StringContext& c) {
  // The value is unused, but the expression must be consumed so that the reader stands at the next
  // command.
  c.reader.evaluate();
  return !c.reader.overrun();
}

bool resize(StringContext& c) {
  script::ScenarioReader& r = c.reader;
  // A nonzero first byte fails at once, before any of the expressions is read.
  if (r.readByte() != 0 || r.overrun()) return false;
  // Of the three expressions only the middle one matters; the first and last are evaluated just to
  // move past them.
  r.evaluate();
  const uint16_t count = r.evaluate();
  r.evaluate();
  if (r.overrun()) return false;
  resizeStrings(r.strings(), count);
  return true;
}

using R = script::Rows<StringContext>;
// The letters in each form give the operands in data order, and the handler must read them in that
// same order. A "selected" row has no handler of its own: it describes what follows selector k,
// which the handler of the "k" row reads and switches on.
constexpr script::CommandForm kRows[] = {
    R::form<&append>('M', 'A', "ee", "S[a] += S[b]"),
    R::form<&compare>('M', 'C', "ee", "result = 1 when S[a] equals S[b], else 0"),
    R::form<&cutJoin<false>>('M', 'D', "eee", "S[a] = the first n characters of S[b]"),
    R::form<&cutJoin<true>>('M', 'E', "eeeee", "S[a] = its first k characters + up to n characters of S[b] from its character s"),
    R::form<&find>('M', 'F', "Veee", "find S[b] in S[a] from character s: result 0 and v = the distance in characters, else result 255"),
    R::form<&captureSetting>('M', 'G', "k", "capture and display settings, selected by k"),
    R::selected('M', 'G', "e", "capture on = (v != 0)", 0),
    R::selected('M', 'G', "e", "capture start = v", 1),
    R::selected('M', 'G', "e", "line split = (v == 0)", 2),
    R::selected('M', 'G', "e", "capture mode = v (0 to 3; another v fails)", 3),
    R::selected('M', 'G', "e", "capture index = start + v; that string becomes empty", 4),
    R::selected('M', 'G', "V", "reads a variable, nothing more", 5),
    R::selected('M', 'G', "e", "v 0: index - 1; 1: index + 1, emptied; 2: the same when the string is not empty", 6),
    R::selected('M', 'G', "V", "v = characters of the capture target", 7),
    R::selected('M', 'G', "e", "message display on when v != 0", 100),
    R::form<&number>('M', 'H', "eee", "S[a] = v as n full-width digits (0: as many as it has)"),
    R::form<&textInput>('M', 'I', "ees", "text input of at most n characters into S[a] under the prompt; result = characters, 0 on cancel"),
    R::form<&inplaceEdit>('M', 'J', "eeeee", "in-place edit of S[a] at x, y, font size, n characters wide; result = characters, 0 on cancel"),
    R::form<&length>('M', 'L', "Ve", "v = the number of characters of S[a]"),
    R::form<&copy>('M', 'M', "ee", "S[a] = S[b]"),
    R::form<&variables>('M', 'N', "k", "text to and from variables, selected by k; another k shows \"abnormal end\" and fails"),
    R::selected('M', 'N', "eV", "S[a] into the variables from v, two bytes each; result = its length in bytes", 0),
    R::selected('M', 'N', "eV", "S[a] from the variables from v, to the first zero byte; result = its length", 1),
    R::form<&padded>('M', 'P', "ee", "append S[a] cut or filled with full-width blanks to n characters to the message text"),
    R::form<&set>('M', 'S', "es", "S[a] = the string"),
    R::form<&title>('M', 'T', "s", "the game title = the string"),
    R::form<&ignore>('M', 'V', "e", "read an expression and do nothing"),
    R::form<&resize>('M', 'Z', "beee", "b must be 0; the number of string variables becomes c + 1 (first and last unused)"),
    R::form<&appendString>('X', -1, "e", "append S[i] to the message text"),
};

}  // namespace

script::FamilyRows<StringContext> stringRows() { return {kRows}; }

}  // namespace vantor::core
