// Numeric and array commands: 'D', 'N', '#' and 'F'.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/scenario_decoder.h"
#include "core/string_variables.h"
#include "text/width_conversion.h"

namespace vantor::core {
namespace {

constexpr uint16_t kLastArrayPage = 256;
constexpr uint32_t kLastColumn = 4096;

uint32_t pageCount(const VariableBank& vars, uint16_t page) { return page < kPageCount ? vars.page(page).count() : 0; }

// The variables of the run (at, n) that lie within its page.
uint32_t clipped(const VariableBank& vars, VariableAddress at, uint32_t n) {
  const uint32_t count = pageCount(vars, at.page);
  if (at.index >= count) return 0;
  return n < count - at.index ? n : count - at.index;
}

bool fits(const VariableBank& vars, VariableAddress at, uint32_t n) {
  return static_cast<uint64_t>(at.index) + n <= pageCount(vars, at.page);
}

uint16_t* element(VariableBank& vars, VariableAddress at, uint32_t i) {
  const uint64_t index = static_cast<uint64_t>(at.index) + i;
  if (at.page >= kPageCount || index >= vars.page(at.page).count()) return nullptr;
  return &vars.page(at.page).values[index];
}

uint16_t valueAt(VariableBank& vars, VariableAddress at, uint32_t i) {
  const uint16_t* e = element(vars, at, i);
  return e != nullptr ? *e : 0;
}

void writeAt(VariableBank& vars, VariableAddress at, uint32_t i, uint16_t value) {
  if (uint16_t* e = element(vars, at, i)) *e = value;
}

template <typename Op>
void eachClipped(VariableBank& vars, VariableAddress at, uint32_t n, Op op) {
  uint16_t* first = element(vars, at, 0);
  for (uint32_t i = 0, count = clipped(vars, at, n); i < count; ++i) first[i] = op(first[i]);
}

uint16_t squareRoot(uint16_t v) {
  uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
  while (root * root > v) --root;
  while ((root + 1) * (root + 1) <= v) ++root;
  return static_cast<uint16_t>(root);
}

// A little-endian word of the page at `offset`; false when it does not lie
// within the page.
bool wordAt(const ScenarioReader& r, uint64_t offset, uint16_t& out) {
  uint8_t low = 0;
  uint8_t high = 0;
  if (offset + 1 > static_cast<uint64_t>(INT64_MAX)) return false;
  if (!r.byteAt(static_cast<int64_t>(offset), low) || !r.byteAt(static_cast<int64_t>(offset) + 1, high)) return false;
  out = static_cast<uint16_t>(low | high << 8);
  return true;
}

// Reads n words from the data pointer into the run (at, n); true when all
// of them lay within the page.
bool readWords(ScenarioReader& r, VariableAddress at, uint16_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t word = 0;
    if (!wordAt(r, static_cast<uint64_t>(r.dataPointer()) + 2 * i, word)) return false;
    writeAt(r.variables(), at, i, word);
  }
  return true;
}

bool readRows(ScenarioReader& r, uint16_t c, uint16_t n) {
  std::vector<DataColumn>& columns = r.columns();
  if (columns.size() < c) return true;
  uint64_t offset = r.dataPointer();
  for (uint32_t row = 0; row < n; ++row) {
    for (uint32_t j = 0; j < c; ++j, offset += 2) {
      uint16_t word = 0;
      if (!wordAt(r, offset, word)) return true;
      DataColumn& column = columns[j];
      if (column.index < pageCount(r.variables(), column.page)) {
        r.variables().set({column.page, static_cast<uint16_t>(column.index)}, word);
      }
      ++column.index;
    }
  }
  r.setDataPointer(static_cast<uint32_t>(offset));
  return true;
}

// 'F' 1: skip k texts, copy the next one into S[a].
void readText(ScenarioReader& r, uint16_t a, uint16_t k) {
  int64_t offset = r.dataPointer();
  uint8_t b = 0;
  for (uint32_t skipped = 0; skipped < k; ++offset) {
    if (!r.byteAt(offset, b)) return;
    if (b == 0) ++skipped;
  }
  std::string text;
  for (;; ++offset) {
    if (!r.byteAt(offset, b)) {
      setString(r.strings(), a, text);
      return;
    }
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  setString(r.strings(), a, text);
  r.setDataPointer(static_cast<uint32_t>(offset + 1));
}

bool bitSets(ScenarioReader& r, uint8_t k) {
  VariableAddress a;
  VariableAddress b;
  if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  VariableBank& vars = r.variables();
  if (k == 0) {
    for (uint32_t group = 0; group * 16 < n; ++group) {
      uint16_t word = 0;
      for (uint32_t bit = 0; bit < 16 && group * 16 + bit < n; ++bit) {
        if (valueAt(vars, b, group * 16 + bit) & 1) word = static_cast<uint16_t>(word | 0x8000 >> bit);
      }
      writeAt(vars, a, group, word);
    }
  } else {
    for (uint32_t j = 0; j < n; ++j) writeAt(vars, a, j, (valueAt(vars, b, j / 16) >> (15 - j % 16)) & 1);
  }
  return true;
}

}  // namespace

bool ScenarioDecoder::commandDataPointer() {
  ScenarioReader& r = reader_;
  const uint32_t a = r.readAddress();
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  if (n == 0) {
    r.setDataPointer(a);
    return true;
  }
  const uint64_t i = a + static_cast<uint64_t>(n - 1) * 4;
  uint16_t low = 0;
  uint16_t high = 0;
  if (!wordAt(r, i, low) || !wordAt(r, i + 2, high)) return true;
  const uint32_t d = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
  if (d <= static_cast<uint32_t>(r.end())) r.setDataPointer(d);
  return true;
}

bool ScenarioDecoder::commandD() {
  ScenarioReader& r = reader_;
  VariableBank& vars = r.variables();
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  switch (sub) {
    case 'C': {
      const uint16_t p = r.evaluate();
      const uint16_t size = r.evaluate();
      const uint16_t flag = r.evaluate();
      if (r.overrun() || p == 0 || p > kLastArrayPage) return false;
      VariablePage& page = vars.page(p);
      page.values.resize(static_cast<size_t>(size) + 1, 0);
      page.inUse = flag != 0;
      return true;
    }
    case 'F': {
      VariableAddress at;
      if (!r.readVariableWithEnd(true, at)) return false;
      const uint16_t n = r.evaluate();
      const uint16_t v = r.evaluate();
      if (r.overrun()) return false;
      eachClipped(vars, at, n, [v](uint16_t) { return v; });
      return true;
    }
    case 'I': {
      const uint16_t p = r.evaluate();
      VariableAddress a;
      VariableAddress b;
      if (r.overrun() || !r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
      const bool exists = p >= 1 && p <= kLastArrayPage && vars.page(p).count() > 0;
      vars.set(a, exists ? 1 : 0);
      vars.set(b, p <= kLastArrayPage ? static_cast<uint16_t>(vars.page(p).count()) : 0);
      return true;
    }
    case 'R': {
      VariableAddress x;
      if (!r.readVariableWithEnd(false, x)) return false;
      vars.binding(x.index) = Binding{};
      return true;
    }
    case 'S': {
      VariableAddress x;
      VariableAddress y;
      if (!r.readVariableWithEnd(false, x) || !r.readVariableWithEnd(false, y)) return false;
      const uint16_t base = r.evaluate();
      const uint16_t p = r.evaluate();
      if (r.overrun() || p == 0 || p > kLastArrayPage) return false;
      vars.binding(y.index) = Binding{x.index, p, base};
      return true;
    }
    default:
      return false;
  }
}

bool ScenarioDecoder::commandF() {
  ScenarioReader& r = reader_;
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  if (sub == 1 || sub == 7) {
    const uint16_t first = r.evaluate();
    const uint16_t second = r.evaluate();
    if (r.overrun()) return false;
    if (sub == 1) {
      readText(r, first, second);
      return true;
    }
    return readRows(r, first, second);
  }
  if (sub < 2 || sub > 7) return false;
  VariableAddress at;
  if (!r.readVariableWithEnd(true, at)) return false;
  const uint16_t k = r.evaluate();
  if (r.overrun()) return false;
  switch (sub) {
    case 2:
    case 3: {
      const uint64_t offset = static_cast<uint64_t>(r.dataPointer()) + 2 * static_cast<uint64_t>(k);
      uint16_t word = 0;
      if (!wordAt(r, offset, word)) return true;
      r.variables().set(at, word);
      if (sub == 2) r.setDataPointer(static_cast<uint32_t>(offset + 2));
      return true;
    }
    case 4:
    case 5:
      if (readWords(r, at, k) && sub == 4) r.setDataPointer(r.dataPointer() + 2 * static_cast<uint32_t>(k));
      return true;
    default: {  // 6
      if (k > kLastColumn) return true;
      std::vector<DataColumn>& columns = r.columns();
      if (columns.size() <= k) columns.resize(static_cast<size_t>(k) + 1);
      columns[k] = DataColumn{at.page, at.index};
      return true;
    }
  }
}

bool ScenarioDecoder::commandN() {
  ScenarioReader& r = reader_;
  VariableBank& vars = r.variables();
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  switch (sub) {
    case '+':
    case '-':
    case '*':
    case '/': {
      VariableAddress a;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t v = r.evaluate();
      const uint16_t n = r.evaluate();
      if (r.overrun() || n == 0) return !r.overrun();
      if (sub == '+' && v != 0) eachClipped(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(x + v); });
      if (sub == '-' && v != 0) eachClipped(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(x > v ? x - v : 0); });
      if (sub == '*' && v != 1) {
        eachClipped(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(static_cast<uint32_t>(x) * v); });
      }
      if (sub == '/' && v != 1) eachClipped(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(v == 0 ? 0 : x / v); });
      return true;
    }
    case '&':
    case '|':
    case '^': {
      VariableAddress a;
      VariableAddress b;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t n = r.evaluate();
      if (r.overrun() || !r.readVariableWithEnd(true, b)) return false;
      const uint32_t count = std::min(clipped(vars, a, n), clipped(vars, b, n));
      for (uint32_t i = 0; i < count; ++i) {
        const uint16_t x = valueAt(vars, a, i);
        const uint16_t y = valueAt(vars, b, i);
        writeAt(vars, b, i, static_cast<uint16_t>(sub == '&' ? (y & x) : sub == '|' ? (y | x) : (y ^ x)));
      }
      return true;
    }
    case '~':
    case '\\':
    case 'C': {
      VariableAddress a;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t n = r.evaluate();
      if (r.overrun()) return false;
      if (sub == '~') eachClipped(vars, a, n, [](uint16_t x) { return static_cast<uint16_t>(~x); });
      if (sub == 'C') eachClipped(vars, a, n, [](uint16_t) { return uint16_t{0}; });
      if (sub == '\\' && fits(vars, a, n)) eachClipped(vars, a, n, [](uint16_t x) { return uint16_t{x == 0}; });
      return true;
    }
    case 'B': {
      VariableAddress a;
      VariableAddress b;
      if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
      const uint16_t n = r.evaluate();
      if (r.overrun()) return false;
      const uint32_t count = std::min(clipped(vars, a, n), clipped(vars, b, n));
      if (count > 0) std::memmove(element(vars, a, 0), element(vars, b, 0), count * sizeof(uint16_t));
      return true;
    }
    case '<':
    case '=':
    case '>': {
      VariableAddress a;
      VariableAddress b;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t v = r.evaluate();
      const uint16_t n = r.evaluate();
      if (r.overrun() || !r.readVariableWithEnd(true, b)) return false;
      if (!fits(vars, a, n) || !fits(vars, b, n)) return true;
      for (uint32_t i = 0; i < n; ++i) {
        const uint16_t x = valueAt(vars, a, i);
        writeAt(vars, b, i, sub == '<' ? x < v : sub == '=' ? x == v : x > v);
      }
      return true;
    }
    case 'P': {
      VariableAddress a;
      VariableAddress b;
      VariableAddress c;
      if (!r.readVariable(true, a)) return false;
      r.readByte();
      if (r.overrun() || !r.readVariable(true, b)) return false;
      r.readByte();
      const uint16_t n = r.evaluate();
      if (r.overrun() || !r.readVariable(true, c)) return false;
      r.readByte();
      if (r.overrun()) return false;
      bool equal = true;
      for (uint32_t i = 0; i < n && equal; ++i) equal = valueAt(vars, a, i) == valueAt(vars, b, i);
      vars.set(c, equal ? 1 : 0);
      return true;
    }
    case 'R': {
      VariableAddress a;
      VariableAddress b;
      if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
      vars.set(b, squareRoot(vars.get(a)));
      return true;
    }
    case 'O': {
      const uint8_t k = r.readByte();
      if (r.overrun() || k > 1) return false;
      return bitSets(r, k);
    }
    case 'I': {
      VariableAddress a;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t defaultValue = r.evaluate();
      const uint16_t min = r.evaluate();
      const uint16_t max = r.evaluate();
      if (r.overrun()) return false;
      uint16_t value = vars.get(a);
      if (inputDialogs_ != nullptr && inputDialogs_->askNumber(value, defaultValue, min, max)) {
        vars.set(a, value);
        r.setResult(0);
      } else {
        r.setResult(255);
      }
      return !stopping();
    }
    case 'T': {
      std::string caption;
      r.readStringArgument(caption);
      if (r.overrun()) return false;
      if (inputDialogs_ != nullptr) inputDialogs_->setNumberCaption(caption);
      return true;
    }
    case 'D': {
      const uint8_t k = r.readByte();
      if (r.overrun()) return false;
      return floatRegisterCommand(k);
    }
    default:
      return false;
  }
}

bool ScenarioDecoder::floatRegisterCommand(uint8_t k) {
  ScenarioReader& r = reader_;
  FloatRegisters& f = floatRegisters_;
  switch (k) {
    case '+':
    case '-':
    case '*':
    case '/': {
      const uint16_t x = r.evaluate();
      const uint16_t y = r.evaluate();
      const uint16_t z = r.evaluate();
      if (r.overrun()) return false;
      const double a = f.get(y);
      const double b = f.get(z);
      f.set(x, k == '+' ? a + b : k == '-' ? a - b : k == '*' ? a * b : b == 0.0 ? 0.0 : a / b);
      return true;
    }
    case 'C': {
      const uint16_t x = r.evaluate();
      const uint16_t v = r.evaluate();
      if (r.overrun()) return false;
      f.set(x, v);
      return true;
    }
    case 'A': {
      const uint16_t s = r.evaluate();
      const uint16_t x = r.evaluate();
      if (r.overrun()) return false;
      if (auto value = parseNumber(text::toHalfWidth(stringAt(r.strings(), s)))) f.set(x, *value);
      return true;
    }
    case 'D': {
      VariableAddress a;
      if (!r.readVariableWithEnd(true, a)) return false;
      const uint16_t x = r.evaluate();
      if (r.overrun()) return false;
      r.variables().set(a, low16Truncated(f.get(x)));
      return true;
    }
    case 'M': {
      const uint16_t s = r.evaluate();
      const uint16_t x = r.evaluate();
      if (r.overrun()) return false;
      setString(r.strings(), s, formatShortest(f.get(x)));
      return true;
    }
    case 'H': {
      const uint16_t x = r.evaluate();
      const uint16_t w = r.evaluate();
      if (r.overrun()) return false;
      pendingText_ += rightAligned(formatShortest(f.get(x)), w);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::core
