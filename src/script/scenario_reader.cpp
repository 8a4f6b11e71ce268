#include "script/scenario_reader.h"

namespace vantor::script {
namespace {

constexpr int32_t kScenarioBudget = 1048576;

uint16_t saturatingMul(uint16_t l, uint16_t r) {
  uint32_t p = static_cast<uint32_t>(l) * r;
  return p > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(p);
}

uint16_t saturatingAdd(uint16_t l, uint16_t r) {
  uint32_t s = static_cast<uint32_t>(l) + r;
  return s > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(s);
}

uint16_t applyOperator(uint8_t op, uint16_t l, uint16_t r) {
  switch (op) {
    case 0x74: return l & r;
    case 0x75: return l | r;
    case 0x76: return l ^ r;
    case 0x77: return saturatingMul(l, r);
    case 0x78: return r == 0 ? 0 : static_cast<uint16_t>(l / r);
    case 0x79: return saturatingAdd(l, r);
    case 0x7A: return l > r ? static_cast<uint16_t>(l - r) : 0;
    case 0x7B: return l == r;
    case 0x7C: return l < r;
    case 0x7D: return l > r;
    default: return l != r;  // 0x7E
  }
}

}  // namespace

ScenarioReader::ScenarioReader(platform::Platform& platform)
    : scenarioSet_(platform, kScenarioBudget), strings_(kInitialStringCount) {}

bool ScenarioReader::loadPage(uint32_t n) {
  position_ = 0;
  end_ = 0;
  page_ = nullptr;
  if (n == 0 || n > 0x7FFFFFFF) return false;
  const uint8_t* bytes = scenarioSet_.fetch(static_cast<int32_t>(n), true);
  if (bytes == nullptr) return false;
  uint32_t size = scenarioSet_.cachedSize(static_cast<int32_t>(n));
  usePage(bytes, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), n);
  return true;
}

void ScenarioReader::usePage(const uint8_t* bytes, int32_t size, uint32_t number) {
  page_ = bytes;
  currentPage_ = number;
  end_ = size - 1;
  // The start position; a page too short to hold one starts past its end.
  if (size >= 8) {
    position_ = static_cast<int32_t>(static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                                     static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24);
  } else {
    position_ = size;
  }
}

uint16_t ScenarioReader::readWord() {
  uint16_t low = readByte();
  return static_cast<uint16_t>(low | readByte() << 8);
}

uint32_t ScenarioReader::readAddress() {
  if (page_ != nullptr && position_ >= 0 && position_ + 3 <= end_) {
    const uint8_t* at = page_ + position_;
    position_ += 4;
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
  }
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(readByte()) << (8 * i);
  return value;
}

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
    if (c >= 0x80) {
      uint8_t trail = readByte();
      if (overrun_) return;
      text.push_back(static_cast<char>(trail));
    }
  }
  ++position_;
}

uint16_t ScenarioReader::evaluate() {
  // Most arguments are one small constant or one low variable.
  if (page_ != nullptr && position_ >= 0 && position_ + 1 <= end_ && page_[position_ + 1] == 0x7F) {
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
      push(applyOperator(b, l, r));
    } else if (b == 0x7F) {
      return pop();
    } else if (b < 0xC0) {
      push(variables_.get(variables_.resolve(static_cast<uint16_t>(b - 0x80))));
    } else {
      uint8_t c = readByte();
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

bool ScenarioReader::readVariable(bool resolve, VariableAddress& address) {
  uint8_t b = readByte();
  if (b < 0xC0) {
    auto number = static_cast<uint16_t>(b & 0x7F);
    address = resolve ? variables_.resolve(number) : VariableAddress{0, number};
    return !overrun_;
  }
  uint8_t c = readByte();
  if (b == 0xC0 && c < 0x40) {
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
  return readByte() == 0x7F && !overrun_;
}

}  // namespace vantor::script
