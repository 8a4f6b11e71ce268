// Numeric and array commands: 'D', 'N', '#' and 'F'.
#include "core/commands_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/string_variables.h"
#include "script/variable_run.h"
#include "text/width_conversion.h"

namespace vantor::core {
namespace {

// Carries out the script's numeric and array commands. Each handler reads its operands from the
// reader in their encoded order, checks that the reads succeeded before it changes anything, then
// works on the variable bank, and returns true to go on or false to end the run. The data pointer
// and the column list live in the reader and outlast a command: '#' sets the pointer, the 'F'
// forms read at it, and 'F' 6 must have set up the columns that 'F' 7 fills. The table at the end
// ties command letters to handlers.
constexpr uint16_t kLastArrayPage = 256;
// Highest column index that 'F' 6 accepts; it bounds the column list at 4097 entries.
constexpr uint32_t kLastColumn = 4096;

// Applies op to each variable of the run (at, n) within its page.
template <typename Op>
void eachInRun(script::VariableBank& vars, script::VariableAddress at, uint32_t n, Op op) {
  // The run is a view on the bank that covers only the part of the n variables lying on the page,
  // so assigning through the reference changes the variables themselves.
  script::VariableRun run(vars, at, n);
  for (uint16_t& value : run) value = op(value);
}

// Largest whole number whose square is not above v. The two loops correct the floating-point
// estimate if it is off in either direction. For 65535 the result is 255, and the last test, 256 *
// 256 = 65536, still fits in 32 bits.
uint16_t squareRoot(uint16_t v) {
  uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
  while (root * root > v) --root;
  while ((root + 1) * (root + 1) <= v) ++root;
  return static_cast<uint16_t>(root);
}

// A little-endian word of the page at `offset`; false when it does not lie
// within the page.
bool wordAt(const script::ScenarioReader& r, uint64_t offset, uint16_t& out) {
  // The result goes to out only once both bytes were read, so a failed call leaves the caller's
  // value as it was.
  uint8_t low = 0;
  uint8_t high = 0;
  // Keeps the conversion to the signed offset that byteAt takes within range.
  if (offset + 1 > static_cast<uint64_t>(INT64_MAX)) return false;
  if (!r.byteAt(static_cast<int64_t>(offset), low) || !r.byteAt(static_cast<int64_t>(offset) + 1, high)) return false;
  // Bytes 0x34 0x12 give 0x1234.
  out = static_cast<uint16_t>(low | high << 8);
  return true;
}

// Reads n words from the data pointer into the run (at, n); true when all
// of them lay within the page.
bool readWords(script::ScenarioReader& r, script::VariableAddress at, uint16_t n) {
  script::VariableRun run(r.variables(), at, n);
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t word = 0;
    // Words stored before the failing one stay in the variables; the false result only tells the
    // caller not to move the data pointer.
    if (!wordAt(r, static_cast<uint64_t>(r.dataPointer()) + 2 * i, word)) return false;
    run.set(i, word);
  }
  return true;
}

// Takes the words row by row, one for each of the first c columns. With c = 2, n = 3 and the
// pointer at 100, column 0 gets the words at 100, 104 and 108, column 1 those at 102, 106 and 110,
// and the pointer ends at 112.
bool readRows(script::ScenarioReader& r, uint16_t c, uint16_t n) {
  std::vector<script::DataColumn>& columns = r.columns();
  // With fewer columns set up than a row has words, nothing is read, the pointer stays, and the
  // run goes on.
  if (columns.size() < c) return true;
  uint64_t offset = r.dataPointer();
  for (uint32_t row = 0; row < n; ++row) {
    for (uint32_t j = 0; j < c; ++j, offset += 2) {
      uint16_t word = 0;
      // Data that ends early is no error for the run. The words stored so far and the advanced
      // columns remain, but the data pointer keeps its old place.
      if (!wordAt(r, offset, word)) return true;
      script::DataColumn& column = columns[j];
      // A column runs on past its page's end, where nothing is stored.
      script::VariableRun(r.variables(), {column.page, 0}, UINT32_MAX).set(column.index, word);
      // The column remembers its next variable, so a later 'F' 7 goes on below the rows of this
      // one.
      ++column.index;
    }
  }
  r.setDataPointer(static_cast<uint32_t>(offset));
  return true;
}

// 'F' 1: skip k texts, copy the next one into S[a].
void readText(script::ScenarioReader& r, uint16_t a, uint16_t k) {
  int64_t offset = r.dataPointer();
  uint8_t b = 0;
  // Each zero byte ends one text. The offset moves on after every byte, so the loop stops on the
  // first byte after the k-th zero; with k = 0 it does not move at all.
  for (uint32_t skipped = 0; skipped < k; ++offset) {
    // The page ended before k texts were passed: S[a] and the data pointer are both left
    // unchanged.
    if (!r.byteAt(offset, b)) return;
    if (b == 0) ++skipped;
  }
  std::string text;
  for (;; ++offset) {
    if (!r.byteAt(offset, b)) {
      // A text cut off by the page end is still stored, but the data pointer does not move.
      setString(r.strings(), a, text);
      return;
    }
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  setString(r.strings(), a, text);
  // One past the terminating zero, where the next text begins.
  r.setDataPointer(static_cast<uint32_t>(offset + 1));
}

// Shared body of 'N' 'O': k 0 packs the variables at b into a bit set at a, k 1 unpacks the set at
// b into the variables at a. The destination comes first in both.
bool bitSets(script::ScenarioReader& r, uint8_t k) {
  script::VariableAddress a;
  script::VariableAddress b;
  if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  // Rounded up to whole 16-bit words: n = 20 needs 2, n = 16 needs 1, n = 0 none.
  const uint32_t words = (uint32_t{n} + 15) / 16;
  if (k == 0) {
    const script::VariableRun bits(r.variables(), b, n);
    script::VariableRun set(r.variables(), a, words);
    for (uint32_t group = 0; group < words; ++group) {
      uint16_t word = 0;
      // The second test ends the last group early, so its unused low bits stay 0. For n = 20 the
      // second word takes only bits 0 to 3 of its group.
      for (uint32_t bit = 0; bit < 16 && group * 16 + bit < n; ++bit) {
        // Only the lowest bit of a variable counts, so 2 packs as 0. The shift binds tighter than
        // the or: variable 17 is bit 1 of group 1 and sets 0x4000.
        if (bits.get(group * 16 + bit) & 1) word = static_cast<uint16_t>(word | 0x8000 >> bit);
      }
      set.set(group, word);
    }
  } else {
    const script::VariableRun set(r.variables(), b, words);
    script::VariableRun bits(r.variables(), a, n);
    // The inverse of the packing order: j = 17 reads word 1, shifted right by 14.
    for (uint32_t j = 0; j < n; ++j) bits.set(j, (set.get(j / 16) >> (15 - j % 16)) & 1);
  }
  return true;
}


// True when the program is to quit or the run has been ended, which can happen while a dialog is
// open.
bool stopping(const ArrayContext& c) { return c.host.quitRequested() || c.run.ended(); }

// Sets the data pointer either to the address itself or through a table of 4-byte addresses, whose
// entries count from 1.
bool dataPointer(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint32_t a = r.readAddress();
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  if (n == 0) {
    r.setDataPointer(a);
    return true;
  }
  // With a = 0x100 and n = 3 the entry lies at 0x108. The sum is formed in 64 bits so that it
  // cannot wrap around.
  const uint64_t i = a + static_cast<uint64_t>(n - 1) * 4;
  uint16_t low = 0;
  uint16_t high = 0;
  // An entry outside the page leaves the data pointer alone and lets the run continue.
  if (!wordAt(r, i, low) || !wordAt(r, i + 2, high)) return true;
  const uint32_t d = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
  // An address beyond the end is ignored; one exactly at the end is accepted.
  if (d <= static_cast<uint32_t>(r.end())) r.setDataPointer(d);
  return true;
}

// Page 0 is refused here because it is not an array page; the refusal ends the run.
bool createPage(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t p = r.evaluate();
  const uint16_t size = r.evaluate();
  const uint16_t flag = r.evaluate();
  if (r.overrun() || p == 0 || p > kLastArrayPage) return false;
  script::VariablePage& page = r.variables().page(p);
  // Size is the highest index, so size 9 gives 10 variables. Growing adds zeros, shrinking drops
  // the values past the new end. The sum is taken in size_t because 65535 + 1 does not fit the
  // operand's type.
  page.values.resize(static_cast<size_t>(size) + 1, 0);
  page.inUse = flag != 0;
  return true;
}

// The old values are ignored and replaced by v; n = 0 changes nothing.
bool fillRun(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress at;
  if (!r.readVariableWithEnd(true, at)) return false;
  const uint16_t n = r.evaluate();
  const uint16_t v = r.evaluate();
  if (r.overrun()) return false;
  eachInRun(r.variables(), at, n, [v](uint16_t) { return v; });
  return true;
}

// Both answers are written even when the page does not exist.
bool pageInfo(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  const uint16_t p = r.evaluate();
  script::VariableAddress a;
  script::VariableAddress b;
  if (r.overrun() || !r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
  // The range is tested before the page is looked up, so an index above 256 never reaches page().
  const bool exists = p >= 1 && p <= kLastArrayPage && vars.page(p).count() > 0;
  vars.set(a, exists ? 1 : 0);
  // Page 0 reports its count here although a was set to 0 for it. When a and b name the same
  // variable, the count is what remains.
  vars.set(b, p <= kLastArrayPage ? static_cast<uint16_t>(vars.page(p).count()) : 0);
  return true;
}

// The reference is read unresolved, because the command is about the variable named in the script
// and not about the array element its binding leads to.
bool unbind(ArrayContext& c) {
  script::VariableAddress x;
  if (!c.reader.readVariableWithEnd(false, x)) return false;
  c.reader.variables().binding(x.index) = script::Binding{};
  return true;
}

// The first operand is the index variable x, the second the variable y that gets bound; both are
// read unresolved.
bool bind(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress x;
  script::VariableAddress y;
  if (!r.readVariableWithEnd(false, x) || !r.readVariableWithEnd(false, y)) return false;
  const uint16_t base = r.evaluate();
  const uint16_t p = r.evaluate();
  if (r.overrun() || p == 0 || p > kLastArrayPage) return false;
  // The binding records the index of x, not the value x holds now.
  r.variables().binding(y.index) = script::Binding{x.index, p, base};
  return true;
}

// 'F' 1: text k + 1 into S[a]; 7: n rows of c words into the columns.
template <uint8_t Sub>
bool tableText(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t first = r.evaluate();
  const uint16_t second = r.evaluate();
  if (r.overrun()) return false;
  // For 1 the operands are the string number and the count of texts to skip; for 7 they are the
  // words per row and the number of rows.
  if (Sub == 1) {
    readText(r, first, second);
    return true;
  }
  return readRows(r, first, second);
}

// 'F' 2 to 6: a variable and a number.
template <uint8_t Sub>
bool tableWords(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress at;
  if (!r.readVariableWithEnd(true, at)) return false;
  const uint16_t k = r.evaluate();
  if (r.overrun()) return false;
  if (Sub == 2 || Sub == 3) {
    // Word k counts from 0: with the pointer at 100 and k = 3 the word is at 106, and 'F' 2 then
    // moves the pointer to 108.
    const uint64_t offset = static_cast<uint64_t>(r.dataPointer()) + 2 * static_cast<uint64_t>(k);
    uint16_t word = 0;
    if (!wordAt(r, offset, word)) return true;
    r.variables().set(at, word);
    if (Sub == 2) r.setDataPointer(static_cast<uint32_t>(offset + 2));
    return true;
  }
  if (Sub == 4 || Sub == 5) {
    // The read must stand first in the condition, since 'F' 5 needs it too. Only 'F' 4 moves the
    // pointer, and only when every word was there.
    if (readWords(r, at, k) && Sub == 4) r.setDataPointer(r.dataPointer() + 2 * static_cast<uint32_t>(k));
    return true;
  }
  // What follows is 'F' 6. A column number that is too high is ignored without ending the run.
  if (k > kLastColumn) return true;
  std::vector<script::DataColumn>& columns = r.columns();
  // The list only grows, so columns set earlier keep their places.
  if (columns.size() <= k) columns.resize(static_cast<size_t>(k) + 1);
  // Nothing is read yet; this only notes where the column starts. Setting a column again restarts
  // it at the new variable.
  columns[k] = script::DataColumn{at.page, at.index};
  return true;
}

// 'N' + - * /: x applied to the n variables from v.
template <uint8_t Sub>
bool arithmetic(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  if (!r.readVariableWithEnd(true, a)) return false;
  const uint16_t v = r.evaluate();
  const uint16_t n = r.evaluate();
  // An empty run succeeds without work, while an overrun ends the run whatever n is.
  if (r.overrun() || n == 0) return !r.overrun();
  // Adding 0 would change nothing, so the pass is skipped; the same holds for the neutral operands
  // below.
  if (Sub == '+' && v != 0) eachInRun(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(x + v); });
  // Stops at 0 instead of wrapping: 3 - 5 gives 0.
  if (Sub == '-' && v != 0) eachInRun(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(x > v ? x - v : 0); });
  if (Sub == '*' && v != 1) {
    // Widened to unsigned first, because 65535 * 65535 does not fit a signed int. The cast back
    // keeps the low 16 bits: 300 * 300 = 90000 becomes 24464.
    eachInRun(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(static_cast<uint32_t>(x) * v); });
  }
  if (Sub == '/' && v != 1) eachInRun(vars, a, n, [v](uint16_t x) { return static_cast<uint16_t>(v == 0 ? 0 : x / v); });
  return true;
}

// 'N' & | ^: b[i] op= a[i].
template <uint8_t Sub>
bool bitwise(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  script::VariableAddress b;
  if (!r.readVariableWithEnd(true, a)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun() || !r.readVariableWithEnd(true, b)) return false;
  const script::VariableRun from(vars, a, n);
  script::VariableRun to(vars, b, n);
  // Either run may be cut short by its page end; only pairs that exist in both are combined.
  const uint32_t count = std::min(from.size(), to.size());
  for (uint32_t i = 0; i < count; ++i) {
    // The runs may overlap, and a value written earlier is then read again. With 1, 2, 4 in a row,
    // b one after a, n = 2 and '|', the result is 1, 3, 7.
    const uint16_t x = from.get(i);
    const uint16_t y = to.get(i);
    to.set(i, static_cast<uint16_t>(Sub == '&' ? (y & x) : Sub == '|' ? (y | x) : (y ^ x)));
  }
  return true;
}

// 'N' ~ \ C: one operation over the n variables from v.
template <uint8_t Sub>
bool unary(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  if (!r.readVariableWithEnd(true, a)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  // The operand is widened to int before the inversion; the cast drops the upper bits again, so 0
  // becomes 65535.
  if (Sub == '~') eachInRun(vars, a, n, [](uint16_t x) { return static_cast<uint16_t>(~x); });
  if (Sub == 'C') eachInRun(vars, a, n, [](uint16_t) { return uint16_t{0}; });
  // '\\' changes nothing unless the whole run lies on the page.
  if (Sub == '\\' && script::VariableRun(vars, a, n).whole(n)) {
    eachInRun(vars, a, n, [](uint16_t x) { return uint16_t{x == 0}; });
  }
  return true;
}

// The destination a comes first in the script, the source b second.
bool copyRun(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  script::VariableAddress b;
  if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
  const uint16_t n = r.evaluate();
  if (r.overrun()) return false;
  script::VariableRun to(vars, a, n);
  script::VariableRun from(vars, b, n);
  const uint32_t count = std::min(to.size(), from.size());
  // The two runs may overlap, which memmove allows and memcpy does not. An empty run is skipped
  // before its pointers are used.
  if (count > 0) std::memmove(to.begin(), from.begin(), count * sizeof(uint16_t));
  return true;
}

// 'N' < = >: b[i] = a[i] compared with x.
template <uint8_t Sub>
bool comparison(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  script::VariableAddress b;
  if (!r.readVariableWithEnd(true, a)) return false;
  const uint16_t v = r.evaluate();
  const uint16_t n = r.evaluate();
  if (r.overrun() || !r.readVariableWithEnd(true, b)) return false;
  const script::VariableRun from(vars, a, n);
  script::VariableRun to(vars, b, n);
  // Unlike the bitwise commands, which work on the shared part, this one changes nothing when
  // either run leaves its page.
  if (!from.whole(n) || !to.whole(n)) return true;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t x = from.get(i);
    to.set(i, Sub == '<' ? x < v : Sub == '=' ? x == v : x > v);
  }
  return true;
}

// Compares until the first difference and writes a single 1 or 0; two runs of length 0 count as
// equal.
bool equalRuns(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableBank& vars = r.variables();
  script::VariableAddress a;
  script::VariableAddress b;
  script::VariableAddress result;
  if (!r.readVariable(true, a)) return false;
  // Steps over the byte that ends the reference, without looking at its value.
  r.readByte();
  if (r.overrun() || !r.readVariable(true, b)) return false;
  r.readByte();
  const uint16_t n = r.evaluate();
  if (r.overrun() || !r.readVariable(true, result)) return false;
  r.readByte();
  if (r.overrun()) return false;
  bool equal = true;
  const script::VariableRun first(vars, a, n);
  const script::VariableRun second(vars, b, n);
  for (uint32_t i = 0; i < n && equal; ++i) equal = first.get(i) == second.get(i);
  vars.set(result, equal ? 1 : 0);
  return true;
}

bool root(ArrayContext& c) {
  script::VariableAddress a;
  script::VariableAddress b;
  if (!c.reader.readVariableWithEnd(true, a) || !c.reader.readVariableWithEnd(true, b)) return false;
  c.reader.variables().set(b, squareRoot(c.reader.variables().get(a)));
  return true;
}

// The selector comes before the operands, which have the same shape for both directions. A value
// other than 0 or 1 ends the run.
bool bitSetCommand(ArrayContext& c) {
  const uint8_t k = c.reader.readByte();
  if (c.reader.overrun() || k > 1) return false;
  return bitSets(c.reader, k);
}

bool numberInput(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress a;
  if (!r.readVariableWithEnd(true, a)) return false;
  const uint16_t defaultValue = r.evaluate();
  const uint16_t min = r.evaluate();
  const uint16_t max = r.evaluate();
  if (r.overrun()) return false;
  uint16_t value = r.variables().get(a);
  // Without a dialog provider the command acts as if cancelled: the variable keeps its value and
  // the result is 255.
  if (c.inputDialogs != nullptr && c.inputDialogs->askNumber(value, defaultValue, min, max)) {
    r.variables().set(a, value);
    r.setResult(0);
  } else {
    r.setResult(255);
  }
  // Checked after the result is set, since quitting during the dialog has to end the run.
  return !stopping(c);
}

bool numberCaption(ArrayContext& c) {
  std::string caption;
  // Read even when no dialog can use it, so that the reader stands at the next command.
  c.reader.readStringArgument(caption);
  if (c.reader.overrun()) return false;
  if (c.inputDialogs != nullptr) c.inputDialogs->setNumberCaption(caption);
  return true;
}

// The selector byte picks the operation and with it the operands that follow; registers are named
// by number.
bool floatRegisterCommand(ArrayContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t k = r.readByte();
  if (r.overrun()) return false;
  FloatRegisters& f = c.floatRegisters;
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
      // Both sources were fetched before this store, so x may be the same register as y or z. The
      // test for 0.0 keeps a division by zero from storing an infinity or a NaN.
      f.set(x, k == '+' ? a + b : k == '-' ? a - b : k == '*' ? a * b : b == 0.0 ? 0.0 : a / b);
      return true;
    }
    case 'C': {
      const uint16_t x = r.evaluate();
      const uint16_t v = r.evaluate();
      if (r.overrun()) return false;
      // The source is a 16-bit expression, so only whole numbers from 0 to 65535 enter a register
      // this way.
      f.set(x, v);
      return true;
    }
    case 'A': {
      const uint16_t s = r.evaluate();
      const uint16_t x = r.evaluate();
      if (r.overrun()) return false;
      // The string is turned to half-width first so that full-width digits can be parsed. Text
      // that is not a number leaves the register unchanged.
      if (auto value = parseNumber(text::toHalfWidth(stringAt(r.strings(), s)))) f.set(x, *value);
      return true;
    }
    case 'D': {
      script::VariableAddress a;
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
      // Added to the text already waiting, not put in its place.
      c.pendingText += rightAligned(formatShortest(f.get(x)), w);
      return true;
    }
    default:
      return false;
  }
}

using R = script::Rows<ArrayContext>;
// The operand letters must follow the order in which the handler reads, because the assembler and
// disassembler rely on them. A "k" row names the handler; the selected rows after it only describe
// the operands for each selector, which that handler reads itself. A new selector therefore needs
// both a case in the handler and a row here.
constexpr script::CommandForm kRows[] = {
    R::form<&dataPointer>('#', -1, "ae", "n 0: data pointer = a; else data pointer = entry n of the address table at a"),
    R::form<&createPage>('D', 'C', "eee", "array page p gets size + 1 variables (values kept), in use = f != 0; fails for p 0 or above 256"),
    R::form<&fillRun>('D', 'F', "Vee", "set the n variables from v (within its page) to x"),
    R::form<&pageInfo>('D', 'I', "eVV", "a = 1 when array page p exists, b = its number of variables"),
    R::form<&unbind>('D', 'R', "U", "unbind main-page variable v"),
    R::form<&bind>('D', 'S', "UUee", "bind main-page variable y to array page p at base + x"),
    R::form<&tableText<0x01>>('F', 0x01, "ee", "S[a] = text k + 1 at the data pointer; the pointer moves past it"),
    R::form<&tableWords<0x02>>('F', 0x02, "Ve", "v = word k at the data pointer; the pointer moves past it"),
    R::form<&tableWords<0x03>>('F', 0x03, "Ve", "v = word k at the data pointer"),
    R::form<&tableWords<0x04>>('F', 0x04, "Ve", "the n variables from v = n words at the data pointer; the pointer moves past them"),
    R::form<&tableWords<0x05>>('F', 0x05, "Ve", "the n variables from v = n words at the data pointer"),
    R::form<&tableWords<0x06>>('F', 0x06, "Ve", "column i of the data table goes to v and on"),
    R::form<&tableText<0x07>>('F', 0x07, "ee", "read n rows of c words into the columns; the data pointer moves past them"),
    R::form<&arithmetic<'+'>>('N', '+', "Vee", "add x to the n variables from v, modulo 65536"),
    R::form<&arithmetic<'-'>>('N', '-', "Vee", "subtract x from the n variables from v, stopping at 0"),
    R::form<&arithmetic<'*'>>('N', '*', "Vee", "multiply the n variables from v by x, modulo 65536"),
    R::form<&arithmetic<'/'>>('N', '/', "Vee", "divide the n variables from v by x (0: they become 0)"),
    R::form<&bitwise<'&'>>('N', '&', "VeV", "b[i] &= a[i] for the n variables"),
    R::form<&bitwise<'|'>>('N', '|', "VeV", "b[i] |= a[i] for the n variables"),
    R::form<&bitwise<'^'>>('N', '^', "VeV", "b[i] ^= a[i] for the n variables"),
    R::form<&unary<'~'>>('N', '~', "Ve", "invert the bits of the n variables from v"),
    R::form<&unary<'\\'>>('N', '\\', "Ve", "v[i] = 1 when v[i] is 0, else 0, for the n variables"),
    R::form<&unary<'C'>>('N', 'C', "Ve", "set the n variables from v to 0"),
    R::form<&copyRun>('N', 'B', "VVe", "copy the n variables from b to a"),
    R::form<&comparison<'<'>>('N', '<', "VeeV", "b[i] = 1 when a[i] < x, else 0, for the n variables"),
    R::form<&comparison<'='>>('N', '=', "VeeV", "b[i] = 1 when a[i] = x, else 0, for the n variables"),
    R::form<&comparison<'>'>>('N', '>', "VeeV", "b[i] = 1 when a[i] > x, else 0, for the n variables"),
    R::form<&equalRuns>('N', 'P', "VVeV", "c = 1 when the n variables from a equal those from b, else 0"),
    R::form<&root>('N', 'R', "VV", "b = the square root of a, rounded down"),
    R::form<&bitSetCommand>('N', 'O', "k", "bit sets, selected by k"),
    R::selected('N', 'O', "VVe", "pack bit 0 of the n variables from b into a, 16 to a variable, first in bit 15", 0),
    R::selected('N', 'O', "VVe", "unpack the n bits of the set at b into a[0..n-1]", 1),
    R::form<&numberInput>('N', 'I', "Veee", "number input with the default, minimum and maximum into v; result 0, 255 on cancel"),
    R::form<&numberCaption>('N', 'T', "s", "caption of the number input"),
    R::form<&floatRegisterCommand>('N', 'D', "k", "floating-point registers, selected by k"),
    R::selected('N', 'D', "eee", "R[x] = R[y] + R[z]", '+'),
    R::selected('N', 'D', "eee", "R[x] = R[y] - R[z]", '-'),
    R::selected('N', 'D', "eee", "R[x] = R[y] * R[z]", '*'),
    R::selected('N', 'D', "eee", "R[x] = R[y] / R[z]; 0 when R[z] is 0", '/'),
    R::selected('N', 'D', "ee", "R[x] = v", 'C'),
    R::selected('N', 'D', "ee", "R[x] = the number read from S[s] (half-width)", 'A'),
    R::selected('N', 'D', "Ve", "a = the low 16 bits of R[x] truncated toward zero", 'D'),
    R::selected('N', 'D', "ee", "S[s] = R[x] as %g", 'M'),
    R::selected('N', 'D', "ee", "append R[x] as %g to the pending text, in w characters", 'H'),
};

}  // namespace

script::FamilyRows<ArrayContext> arrayRows() { return {kRows}; }

}  // namespace vantor::core
