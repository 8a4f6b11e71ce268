// String commands: 'M' and 'X'.
#include "core/scenario_decoder.h"
#include "core/string_variables.h"

namespace vantor::core {
namespace {

// "異常終了": an 'MN' sub-command the engine does not know.
constexpr const char* kAbnormalEndMessage = "\x88\xd9\x8f\xed\x8f\x49\x97\xb9";

// Writes `values` from `at` on, ignoring what falls outside its page.
void storeRun(VariableBank& vars, VariableAddress at, const std::vector<uint16_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const uint32_t index = at.index + static_cast<uint32_t>(i);
    if (index >= vars.page(at.page).count()) break;
    vars.set({at.page, static_cast<uint16_t>(index)}, values[i]);
  }
}

// The values from `at` to the first one holding a zero byte, or the page end.
std::vector<uint16_t> loadText(const VariableBank& vars, VariableAddress at) {
  std::vector<uint16_t> values;
  const uint32_t count = at.page < kPageCount ? vars.page(at.page).count() : 0;
  for (uint32_t index = at.index; index < count; ++index) {
    const uint16_t value = vars.get({at.page, static_cast<uint16_t>(index)});
    values.push_back(value);
    if ((value & 0xFF) == 0 || (value >> 8) == 0) break;
  }
  return values;
}

}  // namespace

bool ScenarioDecoder::commandX() {
  const uint16_t i = reader_.evaluate();
  if (reader_.overrun()) return false;
  pendingText_ += stringAt(reader_.strings(), i);
  return true;
}

bool ScenarioDecoder::commandM() {
  ScenarioReader& r = reader_;
  StringList& strings = r.strings();
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  switch (sub) {
    case 'A': {
      const uint16_t a = r.evaluate();
      const uint16_t b = r.evaluate();
      if (r.overrun()) return false;
      setString(strings, a, stringAt(strings, a) + stringAt(strings, b));
      return true;
    }
    case 'C': {
      const uint16_t a = r.evaluate();
      const uint16_t b = r.evaluate();
      if (r.overrun()) return false;
      r.setResult(stringAt(strings, a) == stringAt(strings, b) ? 1 : 0);
      return true;
    }
    case 'D':
    case 'E': {
      const uint16_t a = r.evaluate();
      const uint16_t k = sub == 'E' ? r.evaluate() : 0;
      const uint16_t b = r.evaluate();
      const uint16_t s = sub == 'E' ? r.evaluate() : 0;
      const uint16_t n = r.evaluate();
      if (r.overrun()) return false;
      if (a >= strings.size() || b >= strings.size()) return true;
      if (auto joined = cutAndJoin(strings[a], k, strings[b], s, n)) strings[a] = std::move(*joined);
      return true;
    }
    case 'F': {
      VariableAddress v;
      if (!r.readVariableWithEnd(true, v)) return false;
      const uint16_t a = r.evaluate();
      const uint16_t b = r.evaluate();
      const uint16_t s = r.evaluate();
      if (r.overrun()) return false;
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
    case 'G': {
      const uint8_t k = r.readByte();
      if (r.overrun()) return false;
      return captureSetting(k);
    }
    case 'H': {
      const uint16_t a = r.evaluate();
      const uint16_t n = r.evaluate();
      const uint16_t v = r.evaluate();
      if (r.overrun()) return false;
      setString(strings, a, fullWidthNumberText(n, v));
      return true;
    }
    case 'I': {
      const uint16_t a = r.evaluate();
      const uint16_t n = r.evaluate();
      std::string prompt;
      r.readStringArgument(prompt);
      if (r.overrun()) return false;
      std::string text = stringAt(strings, a);
      const int characters = (inputDialogs_ != nullptr ? inputDialogs_->askText(text, n, prompt) : -1);
      if (characters >= 0) setString(strings, a, text);
      r.setResult(static_cast<uint16_t>(characters > 0 ? characters : 0));
      return !stopping();
    }
    case 'J': {
      const uint16_t a = r.evaluate();
      const uint16_t x = r.evaluate();
      const uint16_t y = r.evaluate();
      const uint16_t size = r.evaluate();
      const uint16_t n = r.evaluate();
      if (r.overrun()) return false;
      std::string text = stringAt(strings, a);
      if (inputDialogs_ != nullptr && inputDialogs_->askInplace(x, y, size, text, n) == 1) {
        setString(strings, a, text);
        r.setResult(static_cast<uint16_t>(untilZero(text).size() / 2));
      } else {
        r.setResult(0);
      }
      return !stopping();
    }
    case 'L': {
      VariableAddress v;
      if (!r.readVariableWithEnd(true, v)) return false;
      const uint16_t a = r.evaluate();
      if (r.overrun()) return false;
      r.variables().set(v, lengthInCharacters(stringAt(strings, a)));
      return true;
    }
    case 'M': {
      const uint16_t a = r.evaluate();
      const uint16_t b = r.evaluate();
      if (r.overrun()) return false;
      setString(strings, a, std::string(stringAt(strings, b)));
      return true;
    }
    case 'N': {
      const uint8_t k = r.readByte();
      if (r.overrun()) return false;
      if (k > 1) {
        platform_.dialogs.messageBox(kAbnormalEndMessage, std::nullopt, platform::BoxButtons::Ok);
        return false;
      }
      const uint16_t a = r.evaluate();
      VariableAddress v;
      if (!r.readVariable(true, v)) return false;
      r.readByte();
      if (r.overrun()) return false;
      if (k == 0) {
        const std::string_view text = untilZero(stringAt(strings, a));
        storeRun(r.variables(), v, packText(text));
        r.setResult(static_cast<uint16_t>(text.size()));
      } else {
        std::string text = unpackText(loadText(r.variables(), v));
        setString(strings, a, text);
        r.setResult(static_cast<uint16_t>(text.size()));
      }
      return true;
    }
    case 'P': {
      const uint16_t a = r.evaluate();
      const uint16_t n = r.evaluate();
      if (r.overrun()) return false;
      pendingText_ += cutOrFill(stringAt(strings, a), n);
      return true;
    }
    case 'S': {
      const uint16_t a = r.evaluate();
      std::string text;
      r.readStringArgument(text);
      if (r.overrun()) return false;
      setString(strings, a, text);
      return true;
    }
    case 'T': {
      std::string title;
      r.readStringArgument(title);
      if (r.overrun()) return false;
      host_.setTitle(title);
      return true;
    }
    case 'V':
      r.evaluate();
      return !r.overrun();
    case 'Z': {
      if (r.readByte() != 0 || r.overrun()) return false;
      r.evaluate();
      const uint16_t c = r.evaluate();
      r.evaluate();
      if (r.overrun()) return false;
      resizeStrings(strings, c);
      return true;
    }
    default:
      return false;
  }
}

bool ScenarioDecoder::captureSetting(uint8_t k) {
  ScenarioReader& r = reader_;
  if (k == 5 || k == 7) {
    VariableAddress v;
    if (!r.readVariableWithEnd(true, v)) return false;
    if (k == 7) r.variables().set(v, lengthInCharacters(stringAt(r.strings(), captureIndex_)));
    return true;
  }
  const uint16_t v = r.evaluate();
  if (r.overrun()) return false;
  switch (k) {
    case 0:
      captureOn_ = v != 0;
      return true;
    case 1:
      captureStart_ = v;
      return true;
    case 2:
      captureLineSplit_ = v == 0;
      return true;
    case 3:
      if (v > 3) return false;
      captureMode_ = static_cast<uint8_t>(v);
      return true;
    case 4:
      captureIndex_ = captureStart_ + v;
      emptyCaptureTarget();
      return true;
    case 6:
      if (v > 2) return false;
      if (v == 0) {
        --captureIndex_;
      } else if (v == 1 || !stringAt(r.strings(), captureIndex_).empty()) {
        ++captureIndex_;
        emptyCaptureTarget();
      }
      return true;
    case 100:
      messageDisplay_ = v != 0;
      return true;
    default:
      return false;
  }
}

}  // namespace vantor::core
