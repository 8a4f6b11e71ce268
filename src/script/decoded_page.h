// What the reader learned about one page: the command found at each offset
// with the handler that runs it, its leading operands decoded once, and the
// expressions, turned into short programs the first time they are
// evaluated. A decoded operand is only used when a read asks for that kind
// at that very position; every other read goes to the page's bytes.
// Pages never change once loaded, so a program stays valid as long as the
// page it came from; a page loaded anew gets a DecodedPage of its own.
//
// Only expressions whose result does not depend on the reader's state
// beyond the variables are kept: they end inside the page, never pop below
// the stack depth they started at and leave it as they found it. Any other
// expression (cut by the page end, unbalanced, nested too deep) is marked
// and read byte by byte every time, exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "script/command_table.h"

namespace vantor::script {

class Dispatcher;

// One operand of a decoded command, read from the page once: the reader
// hands it out again to a read of the same kind at the same position.
struct DecodedOperand {
  enum Kind : uint8_t {
    Byte,        // value: the byte
    Address,     // value: the 4-byte address
    Variable,    // value: the variable's number (not the array-element form)
    Expression,  // value: the index of its CompiledExpression
  };
  Kind kind;
  // An expression's kind, operator and `value` and `operand` copied from
  // its CompiledExpression, for the shapes that run without the steps.
  uint8_t shape = 0;
  uint8_t op = 0;
  int32_t at;   // the read position where it starts
  int32_t end;  // the read position after it
  uint32_t value;
  uint16_t a = 0;
  uint16_t b = 0;
};

// A command whose letter (and sub-command byte) was read once: the target
// the dispatcher gives it, the read position after those bytes, and the
// leading operands its signature tells, as far as they lie inside the page
// and need nothing but the bytes (up to an expression that is read byte by
// byte, a string, a selector or a shape of its own).
struct DecodedCommand {
  DispatchTarget target;
  int32_t operands = 0;
  uint32_t firstOperand = 0;  // index in the page's operands
  uint32_t operandCount = 0;
  // Set when the signature's every operand was decoded: a handler may then
  // take them all at once (ScenarioReader::takeWholeOperands).
  bool whole = false;
  // The stack slots its expressions need, the most of any one of them
  // (they run one after another).
  uint8_t maxDepth = 0;
  int32_t end = 0;  // the read position after the last decoded operand
};

struct ExpressionStep {
  enum Kind : uint8_t {
    Constant,        // push a
    Variable,        // push the variable numbered a
    Operator,        // pop r, pop l, push l (op) r
    ElementOfTop,    // replace the top t by element t of array a
    ElementConstant, // push element b of array a
    ElementVariable, // push element (variable b) of array a
  };
  Kind kind;
  uint8_t op;
  uint16_t a;
  uint16_t b;
};

struct CompiledExpression {
  enum Kind : uint8_t {
    Constant,  // "n 7F" read without the stack: value
    Variable,  // "v 7F" read without the stack: variable `value`
    Program,   // the steps, on the stack
    // Programs of one common shape, run without the steps (the stack
    // conditions of a program still apply):
    StackConstant,         // one constant: value
    VariableWithConstant,  // variable `value` (op) `operand`
    VariableWithVariable,  // variable `value` (op) variable `operand`
  };
  Kind kind;
  uint8_t maxDepth = 0;   // stack slots the steps use at most
  uint8_t levels = 0;     // nested evaluations that count against the nesting limit
  uint8_t op = 0;
  uint16_t value = 0;
  uint16_t operand = 0;
  uint32_t firstStep = 0;
  uint32_t stepCount = 0;
  int32_t end = 0;        // the read position after the expression
};

// The expression operators 0x74 to 0x7E: and, or, xor, saturating ×,
// ÷ (by 0 gives 0), saturating +, − floored at 0, =, <, >, ≠.
inline uint16_t applyExpressionOperator(uint8_t op, uint16_t l, uint16_t r) {
  switch (op) {
    case 0x74: return l & r;
    case 0x75: return l | r;
    case 0x76: return l ^ r;
    case 0x77: {
      const uint32_t p = static_cast<uint32_t>(l) * r;
      return p > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(p);
    }
    case 0x78: return r == 0 ? 0 : static_cast<uint16_t>(l / r);
    case 0x79: {
      const uint32_t sum = static_cast<uint32_t>(l) + r;
      return sum > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(sum);
    }
    case 0x7A: return l > r ? static_cast<uint16_t>(l - r) : 0;
    case 0x7B: return l == r;
    case 0x7C: return l < r;
    case 0x7D: return l > r;
    default: return l != r;  // 0x7E
  }
}

class DecodedPage {
 public:
  // `size` bytes at `bytes`; the page must outlive this object.
  DecodedPage(const uint8_t* bytes, int32_t size)
      : bytes_(bytes), size_(size), slots_(static_cast<size_t>(size), kUnknown) {}

  // The program for the expression at `offset` (inside the page), compiled
  // on first use; null when it must be read byte by byte.
  const CompiledExpression* expressionAt(int32_t offset) {
    uint32_t slot = slots_[static_cast<size_t>(offset)];
    if (slot == kUnknown) slot = compile(offset);
    return slot == kUncached ? nullptr : &expressions_[slot];
  }
  // The command at `offset` (inside the page) with its handler, looked up
  // on first use; null when it is text, or no handler runs it, or its
  // sub-command byte lies past the page end: the byte by byte path then
  // does what it always did.
  const DecodedCommand* commandAt(int32_t offset, const Dispatcher& dispatcher) {
    if (commandSlots_.empty()) commandSlots_.assign(static_cast<size_t>(size_), kUnknown);
    uint32_t slot = commandSlots_[static_cast<size_t>(offset)];
    if (slot == kUnknown) slot = decodeCommand(offset, dispatcher);
    return slot == kUncached ? nullptr : &commands_[slot];
  }
  const ExpressionStep* steps() const { return steps_.data(); }
  const uint8_t* bytes() const { return bytes_; }
  // The operands of every decoded command; valid until the next command
  // is decoded.
  const DecodedOperand* operands() const { return operands_.data(); }
  const CompiledExpression& expression(uint32_t index) const { return expressions_[index]; }

 private:
  static constexpr uint32_t kUnknown = UINT32_MAX;
  static constexpr uint32_t kUncached = UINT32_MAX - 1;

  uint32_t compile(int32_t offset);
  uint32_t decodeCommand(int32_t offset, const Dispatcher& dispatcher);
  // Appends the operands of signature `signature` from `at` on; false when
  // the rest cannot be known from the bytes.
  bool decodeOperands(std::string_view signature, int32_t& at);

  const uint8_t* bytes_;
  int32_t size_;
  std::vector<uint32_t> slots_;  // per offset: an index in expressions_, kUnknown or kUncached
  std::vector<CompiledExpression> expressions_;
  std::vector<ExpressionStep> steps_;
  std::vector<uint32_t> commandSlots_;  // per offset: an index in commands_, kUnknown or kUncached
  std::vector<DecodedCommand> commands_;
  std::vector<DecodedOperand> operands_;
};

}  // namespace vantor::script
