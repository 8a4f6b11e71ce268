/*
 * Makes a scenario page current and reads command arguments from it, moving one shared read
 * position. Loading sets the page, its last offset and its start position, then finds or creates
 * the decoded page for that identity. Expressions run as compiled steps or byte by byte, over the
 * same stack and variables. A byte read past the page end yields 0 and sets the overrun flag, so
 * callers test the flag after reading.
 */
#include "script/scenario_reader.h"

#include <algorithm>

namespace vantor::script {
namespace {

constexpr int32_t kScenarioBudget = 1048576;

}  // namespace

// Decoded pages kept besides the current one (pages called back and forth).
constexpr size_t kDecodedPagesKept = 8;

ScenarioReader::ScenarioReader(platform::Platform& platform)
    : scenarioSet_(platform, kScenarioBudget), strings_(kInitialStringCount) {}

ScenarioReader::~ScenarioReader() = default;

void ScenarioReader::reset() {
  page_ = nullptr;
  end_ = 0;
  position_ = 0;
  currentPage_ = 0;
  overrun_ = false;
  nesting_ = 0;
  // decoded_ and the operand pointers look into objects that decodedPages_ owns, so they are
  // dropped before those pages are freed.
  decoded_ = nullptr;
  endDecoded();
  decodedPages_.clear();
  variables_.clear();
  depth_ = 0;
  stack_.fill(0);
  if (stringsTouched_) {
    strings_.resize(kInitialStringCount);
    for (std::string& text : strings_) text.clear();
    stringsTouched_ = false;
  }
  dataPointer_ = 0;
  columns_.clear();
}

void ScenarioReader::setDecoding(bool on) {
  decoding_ = on;
  if (!on) {
    decoded_ = nullptr;
    endDecoded();
    decodedPages_.clear();
  }
}

void ScenarioReader::decodePage(uint64_t identity) {
  decoded_ = nullptr;
  endDecoded();
  if (!decoding_ || page_ == nullptr || end_ < 0) return;
  for (size_t i = 0; i < decodedPages_.size(); ++i) {
    if (decodedPages_[i].first != identity) continue;
    // The hit moves to the back and the rest keep their order: a hit on A in A B C gives B C A.
    // The front is thus the page unused longest, the one erased below.
    std::rotate(decodedPages_.begin() + static_cast<std::ptrdiff_t>(i),
                decodedPages_.begin() + static_cast<std::ptrdiff_t>(i) + 1, decodedPages_.end());
    decoded_ = decodedPages_.back().second.get();
    return;
  }
  if (decodedPages_.size() >= kDecodedPagesKept) decodedPages_.erase(decodedPages_.begin());
  decodedPages_.emplace_back(identity, std::make_unique<DecodedPage>(page_, end_ + 1));
  decoded_ = decodedPages_.back().second.get();
}

// Everything is dropped before the fetch, so a failed load leaves no page and readByte then
// overruns; currentPage_ keeps the old number.
bool ScenarioReader::loadPage(uint32_t n) {
  position_ = 0;
  end_ = 0;
  page_ = nullptr;
  decoded_ = nullptr;
  endDecoded();
  if (n == 0 || n > 0x7FFFFFFF) return false;
  const uint8_t* bytes = scenarioSet_.fetch(static_cast<int32_t>(n), true);
  if (bytes == nullptr) return false;
  uint32_t size = scenarioSet_.cachedSize(static_cast<int32_t>(n));
  setPage(bytes, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), n);
  // The set names each read of an entry; the same page read again is
  // decoded again.
  decodePage(scenarioSet_.cachedSerial(static_cast<int32_t>(n)));
  return true;
}

void ScenarioReader::usePage(const uint8_t* bytes, int32_t size, uint32_t number) {
  setPage(bytes, size, number);
  // Identities of pages held elsewhere have the top bit set, apart from
  // the set's.
  decodePage(++lastHeldIdentity_ | uint64_t{1} << 63);
}

void ScenarioReader::setPage(const uint8_t* bytes, int32_t size, uint32_t number) {
  page_ = bytes;
  currentPage_ = number;
  end_ = size - 1;
  // The start position; a page too short to hold one starts past its end.
  if (size >= 8) {
    // Little-endian: 10 00 00 00 starts at 16. The bytes can give any value, even a negative one,
    // so the reads test both bounds.
    position_ = static_cast<int32_t>(static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                                     static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24);
  } else {
    position_ = size;
  }
}

uint16_t ScenarioReader::readWord() {
  // Read in a statement of its own, because the operands of | have no fixed order of evaluation:
  // 34 12 must give 0x1234.
  uint16_t low = readByte();
  return static_cast<uint16_t>(low | readByte() << 8);
}

uint32_t ScenarioReader::readAddressBytes() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(readByte()) << (8 * i);
  return value;
}

// Appends to `text` without clearing it. True means it stopped at a byte that is not text, left
// unread for the caller; false means the page ended first, without setting the overrun flag.
bool ScenarioReader::readTextRun(std::string& text) {
  while (atByte()) {
    uint8_t c = page_[position_];
    if (c == 0x20 || (c >= 0xA0 && c <= 0xDF)) {
      text.push_back(static_cast<char>(c));
      ++position_;
    } else if (c >= 0x80) {
      if (position_ + 1 > end_) return false;
      text.push_back(static_cast<char>(c));
      text.push_back(static_cast<char>(page_[position_ + 1]));
      position_ += 2;
    } else {
      return true;
    }
  }
  return false;
}

void ScenarioReader::readStringArgument(std::string& text) {
  text.clear();
  for (;;) {
    if (!atByte()) {
      overrun_ = true;
      return;
    }
    uint8_t c = page_[position_];
    if (c == ':') break;
    text.push_back(static_cast<char>(c));
    ++position_;
    // The second byte is taken without a look at it, so a ':' there does not end the string.
    if (c >= 0x80) {
      uint8_t trail = readByte();
      if (overrun_) return;
      text.push_back(static_cast<char>(trail));
    }
  }
  ++position_;
}

// Works through a local pointer and leaves depth_ alone, so the caller must already have checked
// that maxDepth slots are free.
uint16_t ScenarioReader::run(const DecodedPage& page, const CompiledExpression& expression) {
  uint16_t* top = stack_.data() + depth_;
  const ExpressionStep* step = page.steps() + expression.firstStep;
  const ExpressionStep* const last = step + expression.stepCount;
  for (; step != last; ++step) {
    switch (step->kind) {
      case ExpressionStep::Constant: *top++ = step->a; break;
      case ExpressionStep::Variable: *top++ = variables_.value(step->a); break;
      case ExpressionStep::Operator:
        // Now top[0] is the right operand and top[-1] the left, which the result replaces: 5, then
        // 3, with 0x7A leaves 2.
        --top;
        top[-1] = applyExpressionOperator(step->op, top[-1], top[0]);
        break;
      case ExpressionStep::ElementOfTop: top[-1] = variables_.get(variables_.arrayElement(step->a, top[-1])); break;
      case ExpressionStep::ElementConstant: *top++ = variables_.get(variables_.arrayElement(step->a, step->b)); break;
      case ExpressionStep::ElementVariable:
        *top++ = variables_.get(variables_.arrayElement(step->a, variables_.value(step->b)));
        break;
    }
  }
  return top[-1];
}

uint16_t ScenarioReader::evaluateBytes() {
  // Most arguments are one small constant or one low variable.
  if (page_ != nullptr && position_ >= 0 && position_ + 1 <= end_ && page_[position_ + 1] == 0x7F) {
    // 45 7F gives 5, and 85 7F the value of variable 5. A first byte below 0x40 must not come this
    // way: in 05 7F the second byte is the low half of the constant 0x057F.
    uint8_t b = page_[position_];
    if (b >= 0x40 && b < 0x74) {
      position_ += 2;
      return static_cast<uint16_t>(b - 0x40);
    }
    if (b >= 0x80 && b < 0xC0) {
      position_ += 2;
      return variables_.get(variables_.resolve(static_cast<uint16_t>(b - 0x80)));
    }
  }
  // Array elements nest an expression; bytecode nested deeper than any
  // compiler writes is taken as running off the page.
  if (nesting_ >= kMaxNesting) {
    overrun_ = true;
    return 0;
  }
  ++nesting_;
  uint16_t value = evaluateFlat();
  --nesting_;
  return value;
}

// The closing 7F pops one value and does not restore the depth: 41 42 7F returns 2 and leaves 1 on
// the stack for later expressions. Compiled programs cannot reproduce that, so unbalanced
// expressions come here.
uint16_t ScenarioReader::evaluateFlat() {
  for (;;) {
    uint8_t b = readByte();
    if (overrun_) return 0;
    if (b < 0x40) {
      push(static_cast<uint16_t>(b << 8 | readByte()));
    } else if (b < 0x74) {
      push(static_cast<uint16_t>(b - 0x40));
    } else if (b < 0x7F) {
      uint16_t r = pop();
      uint16_t l = pop();
      push(applyExpressionOperator(b, l, r));
    } else if (b == 0x7F) {
      return pop();
    } else if (b < 0xC0) {
      push(variables_.get(variables_.resolve(static_cast<uint16_t>(b - 0x80))));
    } else {
      uint8_t c = readByte();
      // C0 with a second byte below 0x40 would name variables 0 to 63, which the one-byte form
      // covers, so it marks an array element instead: the array's number, high byte first, then an
      // index expression with its own 7F. C1 05 is plain variable 261.
      if (b == 0xC0 && c < 0x40) {
        uint16_t h = readByte();
        uint16_t l = readByte();
        auto n = static_cast<uint16_t>(h << 8 | l);
        uint16_t t = evaluate();
        push(variables_.get(variables_.arrayElement(n, t)));
      } else {
        push(variables_.get(variables_.resolve(static_cast<uint16_t>((b - 0xC0) << 8 | c))));
      }
    }
  }
}

bool ScenarioReader::readVariableBytes(bool resolve, VariableAddress& address) {
  uint8_t b = readByte();
  if (b < 0xC0) {
    auto number = static_cast<uint16_t>(b & 0x7F);
    address = resolve ? variables_.resolve(number) : VariableAddress{0, number};
    return !overrun_;
  }
  uint8_t c = readByte();
  if (b == 0xC0 && c < 0x40) {
    // An unresolved address carries only a variable number, which cannot name an element; the two
    // bytes read so far stay consumed.
    if (!resolve) return false;
    uint16_t h = readByte();
    uint16_t l = readByte();
    auto n = static_cast<uint16_t>(h << 8 | l);
    uint16_t t = evaluate();
    address = variables_.arrayElement(n, t);
    return !overrun_;
  }
  auto number = static_cast<uint16_t>((b & 0x03) << 8 | c);
  address = resolve ? variables_.resolve(number) : VariableAddress{0, number};
  return !overrun_;
}

bool ScenarioReader::readVariableWithEnd(bool resolve, VariableAddress& address) {
  if (!readVariable(resolve, address)) return false;
  // The byte is consumed even when it is not 7F, and `address` is already set by then.
  return readByte() == 0x7F && !overrun_;
}

}  // namespace vantor::script
