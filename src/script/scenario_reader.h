// The current scenario page and the read position, with the readers of
// every argument form: raw bytes, text runs, string arguments, expressions
// and variable references.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_set.h"
#include "script/decoded_page.h"
#include "script/variable_bank.h"

namespace vantor::script {

inline constexpr int kExpressionStackSize = 128;
inline constexpr int kInitialStringCount = 5000;

// Where the next value of one data-table column goes; the index runs on
// past the page end, where writes are ignored.
struct DataColumn {
  uint16_t page = 0;
  uint32_t index = 0;
};

class ScenarioReader {
 public:
  explicit ScenarioReader(platform::Platform& platform);
  ~ScenarioReader();

  archive::CachedArchiveSet& scenarioSet() { return scenarioSet_; }

  // Back to the state of construction for a new game: no page, every
  // variable 0, the strings empty, no expression on the stack, no data
  // table. The scenario set stays as it is.
  void reset();

  // Makes page n current at its start position. False when n is 0 or the
  // page cannot be had; the reader then has no page.
  bool loadPage(uint32_t n);
  bool hasPage() const { return page_ != nullptr; }
  // For tests and tools: read from bytes held elsewhere. Each call counts
  // as a new page, even with the same bytes.
  void usePage(const uint8_t* bytes, int32_t size, uint32_t number);

  // What is learned about a page's expressions is kept per loaded page and
  // used again; off, every expression is read byte by byte (for tests that
  // compare the two).
  void setDecoding(bool on);
  // The command at the read position as decoded before (or now); null
  // when it must be read byte by byte.
  const DecodedCommand* decodedCommand(const Dispatcher& dispatcher) {
    // A decoded page has at least one byte (end_ >= 0).
    if (decoded_ == nullptr || overrun_ || static_cast<uint32_t>(position_) > static_cast<uint32_t>(end_)) {
      return nullptr;
    }
    return decoded_->commandAt(position_, dispatcher);
  }
  // Moves past the command's letter and hands its decoded operands to the
  // reads that follow: a read of an operand's kind at its position takes
  // it instead of the bytes. Any other read reads the bytes as always.
  void beginDecoded(const DecodedCommand& command) {
    position_ = command.operands;
    nextOperand_ = command.firstOperand;
    operandsEnd_ = command.lastOperand;
    command_ = &command;
  }
  // After the command (and whenever the decoded page changes): its
  // operands are handed out no more.
  void endDecoded() {
    nextOperand_ = operandsEnd_ = nullptr;
    command_ = nullptr;
  }

  // The `count` operands of the command being run, asked for before
  // anything else is read: when it has that many, all were decoded and
  // its expressions can run now as decoded, the read position moves past
  // them, as reading them one by one would. Null otherwise, and nothing
  // moves; the handler then reads them one by one. (A command starts with
  // no read off the page and no evaluation under way: of its expressions'
  // conditions only the stack's room is left to check.)
  const DecodedOperand* takeWholeOperands(uint32_t count) {
    const DecodedCommand* command = command_;
    if (command == nullptr || command->wholeCount != count || position_ != command->operands ||
        depth_ + command->maxDepth > kExpressionStackSize) {
      return nullptr;
    }
    const DecodedOperand* first = nextOperand_;
    position_ = command->end;
    nextOperand_ = operandsEnd_;
    command_ = nullptr;
    return first;
  }
  // The value of an expression operand taken with takeWholeOperands, as
  // evaluate() would give it read in its place.
  [[gnu::always_inline]] uint16_t evaluateOperand(const DecodedOperand& operand) {
    const uint8_t code = operand.evaluation;
    if (code == DecodedOperand::EvaluateConstant) return operand.a;
    if (code == DecodedOperand::EvaluateProgram) [[unlikely]] {
      return run(*decoded_, decoded_->expression(operand.value));
    }
    const uint16_t left = variables_.value(operand.a);
    if (code == DecodedOperand::EvaluateVariable) return left;
    const uint16_t right = code >= DecodedOperand::EvaluateWithVariable ? variables_.value(operand.b) : operand.b;
    return applyExpressionOperator(static_cast<uint8_t>(kFirstExpressionOperator + (code & 15)), left, right);
  }
  // The same value for the common operands, found without a call (so a
  // handler's short path keeps no registers across one): false, with
  // nothing evaluated, for a program or a variable bound to an array,
  // which evaluateOperand then takes.
  [[gnu::always_inline]] bool evaluateDirect(const DecodedOperand& operand, uint16_t& value) const {
    const uint8_t code = operand.evaluation;
    if (code == DecodedOperand::EvaluateConstant) {
      value = operand.a;
      return true;
    }
    if (code == DecodedOperand::EvaluateProgram) return false;
    const uint16_t* left = variables_.unbound(operand.a);
    if (left == nullptr) return false;
    if (code == DecodedOperand::EvaluateVariable) {
      value = *left;
      return true;
    }
    uint16_t right = operand.b;
    if (code >= DecodedOperand::EvaluateWithVariable) {
      const uint16_t* other = variables_.unbound(operand.b);
      if (other == nullptr) return false;
      right = *other;
    }
    value = applyExpressionOperator(static_cast<uint8_t>(kFirstExpressionOperator + (code & 15)), *left, right);
    return true;
  }
  // Where the variable of a variable operand, resolved, is kept; null
  // where it reads 0 and ignores writes.
  uint16_t* operandSlot(const DecodedOperand& operand) {
    return variables_.variable(static_cast<uint16_t>(operand.value));
  }
  // The same without a call: null too when the variable is bound to an
  // array (operandSlot then finds it).
  uint16_t* operandDirect(const DecodedOperand& operand) {
    return variables_.unbound(static_cast<uint16_t>(operand.value));
  }

  int32_t position() const { return position_; }
  void setPosition(int32_t position) { position_ = position; }
  int32_t end() const { return end_; }
  uint32_t currentPage() const { return currentPage_; }
  // True when the byte at the position can be read.
  bool atByte() const { return page_ != nullptr && position_ >= 0 && position_ <= end_; }
  uint8_t peekByte() const { return atByte() ? page_[position_] : 0; }

  // Set when a read went past the page end (or had no page); the command
  // that did it is then taken as failed.
  bool overrun() const { return overrun_; }
  void clearOverrun() { overrun_ = false; }

  uint8_t readByte() {
    if (const DecodedOperand* operand = takeOperand(DecodedOperand::Byte)) {
      position_ = operand->end;
      return static_cast<uint8_t>(operand->value);
    }
    if (position_ < 0 || position_ > end_ || page_ == nullptr) {
      overrun_ = true;
      return 0;
    }
    return page_[position_++];
  }
  uint16_t readWord();
  uint32_t readAddress() {
    if (const DecodedOperand* operand = takeOperand(DecodedOperand::Address)) {
      position_ = operand->end;
      return operand->value;
    }
    if (page_ != nullptr && position_ >= 0 && position_ + 3 <= end_) {
      const uint8_t* at = page_ + position_;
      position_ += 4;
      return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
             static_cast<uint32_t>(at[3]) << 24;
    }
    return readAddressBytes();
  }

  bool readTextRun(std::string& text);
  void readStringArgument(std::string& text);

  uint16_t evaluate() {
    if (const DecodedOperand* operand = takeOperand(DecodedOperand::Expression)) {
      return evaluateCompiled(decoded_->expression(operand->value));
    }
    if (decoded_ != nullptr && position_ >= 0 && position_ <= end_) {
      if (const CompiledExpression* expression = decoded_->expressionAt(position_)) {
        return evaluateCompiled(*expression);
      }
    }
    return evaluateBytes();
  }
  bool readVariable(bool resolve, VariableAddress& address) {
    if (const DecodedOperand* operand = takeOperand(DecodedOperand::Variable)) {
      position_ = operand->end;
      const auto number = static_cast<uint16_t>(operand->value);
      address = resolve ? variables_.resolve(number) : VariableAddress{0, number};
      return !overrun_;
    }
    // The one-byte form, v0 to v7F.
    if (page_ != nullptr && position_ >= 0 && position_ <= end_ && page_[position_] < 0xC0) {
      auto number = static_cast<uint16_t>(page_[position_++] & 0x7F);
      address = resolve ? variables_.resolve(number) : VariableAddress{0, number};
      return !overrun_;
    }
    return readVariableBytes(resolve, address);
  }
  bool readVariableWithEnd(bool resolve, VariableAddress& address);

  VariableBank& variables() { return variables_; }
  const VariableBank& variables() const { return variables_; }
  uint16_t result() const { return variables_.main(0); }
  void setResult(uint16_t value) { variables_.set({0, 0}, value); }

  // Marks the strings as possibly changed, for reset.
  std::vector<std::string>& strings() {
    stringsTouched_ = true;
    return strings_;
  }
  const std::vector<std::string>& strings() const { return strings_; }

  // The byte at a page offset; false when the offset lies outside the page.
  bool byteAt(int64_t offset, uint8_t& out) const {
    if (page_ == nullptr || offset < 0 || offset > end_) return false;
    out = page_[offset];
    return true;
  }
  // Data tables ('#', 'F'): the data pointer and the column table.
  uint32_t dataPointer() const { return dataPointer_; }
  void setDataPointer(uint32_t offset) { dataPointer_ = offset; }
  std::vector<DataColumn>& columns() { return columns_; }

  int expressionDepth() const { return depth_; }

 private:
  void push(uint16_t value) {
    if (depth_ < kExpressionStackSize) stack_[depth_] = value;
    if (depth_ <= kExpressionStackSize) ++depth_;
  }
  uint16_t pop() {
    if (depth_ <= 0) return 0;
    --depth_;
    return depth_ < kExpressionStackSize ? stack_[depth_] : 0;
  }

  // The next decoded operand when it is of `kind` and starts at the read
  // position (the caller moves the position); null otherwise.
  const DecodedOperand* takeOperand(DecodedOperand::Kind kind) {
    if (nextOperand_ == operandsEnd_ || nextOperand_->at != position_ || nextOperand_->kind != kind) return nullptr;
    return nextOperand_++;
  }
  // An expression as decoded; the forms whose stack conditions do not
  // hold now are read byte by byte.
  uint16_t evaluateCompiled(const CompiledExpression& expression) {
    if (expression.kind != CompiledExpression::Constant && expression.kind != CompiledExpression::Variable &&
        !programFits(expression)) {
      return evaluateBytes();
    }
    position_ = expression.end;
    return valueOf(expression);
  }
  // The value of a decoded expression whose stack conditions hold.
  uint16_t valueOf(const CompiledExpression& expression) {
    if (expression.kind == CompiledExpression::Program) return run(*decoded_, expression);
    return shapeValue(expression.kind, expression.op, expression.value, expression.operand);
  }
  // The value of an expression of a shape that runs without the steps,
  // from its operator, `value` (a) and `operand` (b).
  uint16_t shapeValue(uint8_t shape, uint8_t op, uint16_t a, uint16_t b) const {
    switch (shape) {
      case CompiledExpression::Variable:
        return variables_.value(a);
      case CompiledExpression::VariableWithConstant:
        return applyExpressionOperator(op, variables_.value(a), b);
      case CompiledExpression::VariableWithVariable:
        return applyExpressionOperator(op, variables_.value(a), variables_.value(b));
      default:  // Constant, StackConstant
        return a;
    }
  }

  void setPage(const uint8_t* bytes, int32_t size, uint32_t number);
  uint32_t readAddressBytes();
  bool readVariableBytes(bool resolve, VariableAddress& address);
  // A program leaves the stack as it found it only with room for all it
  // pushes; a read that already ran off the page stops at the first byte.
  bool programFits(const CompiledExpression& expression) const {
    return !overrun_ && depth_ + expression.maxDepth <= kExpressionStackSize &&
           nesting_ + expression.levels <= kMaxNesting;
  }
  uint16_t evaluateBytes();
  uint16_t evaluateFlat();
  // The steps of a program, on the stack above its current depth (which
  // they leave as they found it).
  uint16_t run(const DecodedPage& page, const CompiledExpression& expression);
  // Makes the decoded page for `identity` current, keeping a few others.
  void decodePage(uint64_t identity);

  static constexpr int kMaxNesting = 32;
  int nesting_ = 0;
  archive::CachedArchiveSet scenarioSet_;
  const uint8_t* page_ = nullptr;
  int32_t end_ = 0;
  int32_t position_ = 0;
  uint32_t currentPage_ = 0;
  bool overrun_ = false;
  bool decoding_ = true;
  DecodedPage* decoded_ = nullptr;
  // The decoded operands of the command being run, in decoded_; equal
  // when there are none (always so outside a command).
  const DecodedOperand* nextOperand_ = nullptr;
  const DecodedOperand* operandsEnd_ = nullptr;
  // The command being run, from its start until it is taken whole or
  // ends (the commands of a page stay where they are while one runs: only
  // the run loop decodes more).
  const DecodedCommand* command_ = nullptr;
  // The pages decoded lately, most recent last, by identity.
  std::vector<std::pair<uint64_t, std::unique_ptr<DecodedPage>>> decodedPages_;
  uint64_t lastHeldIdentity_ = 0;

  VariableBank variables_;
  std::array<uint16_t, kExpressionStackSize> stack_{};
  int depth_ = 0;
  std::vector<std::string> strings_;
  // Whether anything could have changed a string since construction or
  // the last reset (a game that uses none leaves nothing to clear).
  bool stringsTouched_ = false;
  uint32_t dataPointer_ = 0;
  std::vector<DataColumn> columns_;
};

}  // namespace vantor::script
