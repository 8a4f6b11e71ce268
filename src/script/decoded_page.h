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
#include <deque>
#include <memory>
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
  // How an expression is evaluated, its shape and operator in one code:
  // a constant `a`, variable `a`, the program of CompiledExpression
  // `value`, or variable `a` (operator) constant `b` or variable `b`, the
  // operator's distance from 0x74 added to the code.
  enum Evaluation : uint8_t {
    EvaluateConstant = 0,
    EvaluateVariable = 1,
    EvaluateProgram = 2,
    EvaluateWithConstant = 16,
    EvaluateWithVariable = 32,
  };
  Kind kind;
  uint8_t evaluation = 0;
  int32_t at;   // the read position where it starts
  int32_t end;  // the read position after it
  uint32_t value;
  // An expression's `value` and `operand` copied from its
  // CompiledExpression, for the shapes that run without the steps.
  uint16_t a = 0;
  uint16_t b = 0;
};

// The operators of expressions, 0x74 to 0x7E.
inline constexpr uint8_t kFirstExpressionOperator = 0x74;

// A command whose letter (and sub-command byte) was read once: the target
// the dispatcher gives it, the read position after those bytes, and the
// leading operands its signature tells, as far as they lie inside the page
// and need nothing but the bytes (up to an expression that is read byte by
// byte, a string, a selector or a shape of its own).
struct DecodedCommand {
  DispatchTarget target;
  int32_t operands = 0;
  // The decoded operands, kept by the page while it lasts.
  const DecodedOperand* firstOperand = nullptr;
  const DecodedOperand* lastOperand = nullptr;  // past the last one
  uint32_t operandCount = 0;
  // operandCount when the signature's every operand was decoded: a handler
  // may then take them all at once (ScenarioReader::takeWholeOperands);
  // kNotWhole otherwise.
  uint32_t wholeCount = 0;
  static constexpr uint32_t kNotWhole = UINT32_MAX;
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
[[gnu::always_inline]] inline uint16_t applyExpressionOperator(uint8_t op, uint16_t l, uint16_t r) {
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
      : bytes_(bytes),
        size_(size),
        slots_(static_cast<size_t>(size), kUnknown),
        commandSlots_(static_cast<size_t>(size), nullptr) {}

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
  // A command stays where it is as long as the page.
  const DecodedCommand* commandAt(int32_t offset, const Dispatcher& dispatcher) {
    const DecodedCommand* command = commandSlots_[static_cast<size_t>(offset)];
    if (command == nullptr) [[unlikely]] command = decodeCommand(offset, dispatcher);
    return command == &uncachedCommand_ ? nullptr : command;
  }
  const ExpressionStep* steps() const { return steps_.data(); }
  const uint8_t* bytes() const { return bytes_; }
  const CompiledExpression& expression(uint32_t index) const { return expressions_[index]; }

 private:
  static constexpr uint32_t kUnknown = UINT32_MAX;
  static constexpr uint32_t kUncached = UINT32_MAX - 1;

  uint32_t compile(int32_t offset);
  const DecodedCommand* decodeCommand(int32_t offset, const Dispatcher& dispatcher);
  // Appends the operands of signature `signature` from `at` on; false when
  // the rest cannot be known from the bytes.
  bool decodeOperands(std::string_view signature, int32_t& at);

  const uint8_t* bytes_;
  int32_t size_;
  std::vector<uint32_t> slots_;  // per offset: an index in expressions_, kUnknown or kUncached
  std::vector<CompiledExpression> expressions_;
  std::vector<ExpressionStep> steps_;
  // Per offset: one of commands_, null when not looked up yet, or
  // &uncachedCommand_ when the byte by byte path runs it.
  std::vector<const DecodedCommand*> commandSlots_;
  std::deque<DecodedCommand> commands_;
  DecodedCommand uncachedCommand_;
  // The operands of the command being decoded, then each command's own.
  std::vector<DecodedOperand> operands_;
  std::vector<std::unique_ptr<DecodedOperand[]>> commandOperands_;
};

}  // namespace vantor::script
