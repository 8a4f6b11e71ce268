/*
 * Decodes a page's commands and expressions once and keeps the results by offset for later use.
 * decodeCommand() asks the dispatcher for the handler and operand signature, and decodeOperands()
 * walks that signature, calling compile() for expressions not yet seen. compile() has
 * ExpressionCompiler turn the bytes into steps, then picks out simple shapes that need no step
 * program. What cannot be decoded ahead is marked uncached or left as a partly decoded command, so
 * the outcome is remembered either way.
 */
#include "script/decoded_page.h"

#include <algorithm>

#include "script/dispatcher.h"
#include "script/operand_shapes.h"
#include "script/scenario_reader.h"

namespace vantor::script {
namespace {

// Reads an expression the way ScenarioReader::evaluate does, writing the
// steps instead of running them; fails on anything whose outcome would
// depend on more than the variables.
class ExpressionCompiler {
 public:
  // last_ is the last readable index, not the size; the bounds checks below compare against it.
  ExpressionCompiler(const uint8_t* bytes, int32_t size, std::vector<ExpressionStep>& steps)
      : bytes_(bytes), last_(size - 1), steps_(steps) {}

  // The short form evaluate() reads without the stack: "n 7F" or "v 7F".
  bool shortForm(int32_t at, CompiledExpression::Kind& kind, uint16_t& value) const {
    if (at + 1 > last_ || bytes_[at + 1] != 0x7F) return false;
    const uint8_t b = bytes_[at];
    // 45 7F gives the constant 5, and 83 7F in the next case gives variable 3.
    if (b >= 0x40 && b < 0x74) {
      kind = CompiledExpression::Constant;
      value = static_cast<uint16_t>(b - 0x40);
      return true;
    }
    if (b >= 0x80 && b < 0xC0) {
      kind = CompiledExpression::Variable;
      value = static_cast<uint16_t>(b - 0x80);
      return true;
    }
    return false;
  }

  // A whole stack expression from `at`; `levels` nested evaluations
  // already counted.
  bool program(int32_t& at, int levels) {
    // The depth limit also bounds this function's own recursion through element().
    if (levels + 1 > kMaxLevels) return false;
    if (levels + 1 > levels_) levels_ = levels + 1;
    // A subscript's program shares depth_ with the expression around it. Counting from here keeps
    // its operators from consuming the outer values.
    const int start = depth_;
    for (;;) {
      if (at > last_) return false;
      const uint8_t b = bytes_[at++];
      // A two-byte constant, high byte first: 12 34 gives 0x1234.
      if (b < 0x40) {
        if (at > last_) return false;
        push({ExpressionStep::Constant, 0, static_cast<uint16_t>(b << 8 | bytes_[at++]), 0});
      } else if (b < 0x74) {
        push({ExpressionStep::Constant, 0, static_cast<uint16_t>(b - 0x40), 0});
      } else if (b < 0x7F) {
        // An operator takes two values and leaves one, so both must belong to this program and the
        // depth falls by one.
        if (depth_ - start < 2) return false;
        steps_.push_back({ExpressionStep::Operator, b, 0, 0});
        --depth_;
      } else if (b == 0x7F) {
        // A valid expression ends with exactly one value of its own; none or several make it fail.
        return depth_ - start == 1;
      } else if (b < 0xC0) {
        push({ExpressionStep::Variable, 0, static_cast<uint16_t>(b - 0x80), 0});
      } else {
        if (at > last_) return false;
        const uint8_t c = bytes_[at++];
        // C0 followed by a byte below 0x40 introduces an array element: two bytes of array number,
        // high byte first, then the subscript. Other pairs name a variable directly, so C1 05 is
        // variable 0x105.
        if (b == 0xC0 && c < 0x40) {
          if (at + 1 > last_) return false;
          const auto array = static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
          at += 2;
          if (!element(at, array, levels + 1)) return false;
        } else {
          push({ExpressionStep::Variable, 0, static_cast<uint16_t>((b - 0xC0) << 8 | c), 0});
        }
      }
    }
  }

  int maxDepth() const { return maxDepth_; }
  int levels() const { return levels_; }

 private:
  // kMaxNesting of the reader: a deeper evaluation counts as running off
  // the page.
  static constexpr int kMaxLevels = 32;

  // An array element whose subscript is an expression of its own.
  bool element(int32_t& at, uint16_t array, int levels) {
    CompiledExpression::Kind kind{};
    uint16_t value = 0;
    // A short subscript is folded into the element's own step and adds no nesting level.
    if (shortForm(at, kind, value)) {
      at += 2;
      const auto step = kind == CompiledExpression::Constant ? ExpressionStep::ElementConstant
                                                             : ExpressionStep::ElementVariable;
      push({step, 0, array, value});
      return true;
    }
    if (!program(at, levels)) return false;
    // The element replaces its subscript on the stack, so the depth stays the same and push() is
    // not used.
    steps_.push_back({ExpressionStep::ElementOfTop, 0, array, 0});
    return true;
  }

  void push(ExpressionStep step) {
    steps_.push_back(step);
    if (++depth_ > maxDepth_) maxDepth_ = depth_;
  }

  const uint8_t* bytes_;
  int32_t last_;
  std::vector<ExpressionStep>& steps_;
  int depth_ = 0;
  int maxDepth_ = 0;
  int levels_ = 0;
};

// The evaluation code of an expression operand.
uint8_t evaluationOf(const CompiledExpression& expression) {
  // Meaningful only for the two kinds that carry an operator, where it is the distance from the
  // first operator code; the other cases ignore it.
  const auto op = static_cast<uint8_t>(expression.op - kFirstExpressionOperator);
  switch (expression.kind) {
    case CompiledExpression::Constant:
    case CompiledExpression::StackConstant: return DecodedOperand::EvaluateConstant;
    case CompiledExpression::Variable: return DecodedOperand::EvaluateVariable;
    case CompiledExpression::VariableWithConstant:
      return static_cast<uint8_t>(DecodedOperand::EvaluateWithConstant + op);
    case CompiledExpression::VariableWithVariable:
      return static_cast<uint8_t>(DecodedOperand::EvaluateWithVariable + op);
    default: return DecodedOperand::EvaluateProgram;
  }
}

}  // namespace

// Compiles the expression at `offset` and records its slot there, or kUncached when it cannot be
// compiled. The short form is tried first because it needs no steps.
uint32_t DecodedPage::compile(int32_t offset) {
  const size_t firstStep = steps_.size();
  ExpressionCompiler compiler(bytes_, size_, steps_);
  CompiledExpression expression{};
  int32_t at = offset;
  if (compiler.shortForm(at, expression.kind, expression.value)) {
    at += 2;
  } else if (compiler.program(at, 0) && compiler.maxDepth() <= kExpressionStackSize) {
    expression.kind = CompiledExpression::Program;
    expression.maxDepth = static_cast<uint8_t>(compiler.maxDepth());
    expression.levels = static_cast<uint8_t>(compiler.levels());
    expression.firstStep = static_cast<uint32_t>(firstStep);
    expression.stepCount = static_cast<uint32_t>(steps_.size() - firstStep);
    const ExpressionStep* step = steps_.data() + firstStep;
    // 12 34 7F is too long for the short form but still comes down to one constant.
    if (expression.stepCount == 1 && step[0].kind == ExpressionStep::Constant) {
      expression.kind = CompiledExpression::StackConstant;
      // Variable, operand, operator is reduced to three fields: 81 45 74 7F becomes value 1,
      // operand 5 and op 0x74. An array element in either place has another step kind and stays a
      // program.
      expression.value = step[0].a;
    } else if (expression.stepCount == 3 && step[0].kind == ExpressionStep::Variable &&
               (step[1].kind == ExpressionStep::Constant || step[1].kind == ExpressionStep::Variable) &&
               step[2].kind == ExpressionStep::Operator) {
      expression.kind = step[1].kind == ExpressionStep::Constant ? CompiledExpression::VariableWithConstant
                                                                 : CompiledExpression::VariableWithVariable;
      expression.value = step[0].a;
      expression.operand = step[1].a;
      expression.op = step[2].op;
    }
  } else {
    // Drops the steps written before the failure, so the next expression starts on a clean end.
    // The mark keeps the same offset from being compiled again.
    steps_.resize(firstStep);
    slots_[static_cast<size_t>(offset)] = kUncached;
    return kUncached;
  }
  // `at` is now just past the closing 7F, where the next operand begins.
  expression.end = at;
  const auto slot = static_cast<uint32_t>(expressions_.size());
  expressions_.push_back(expression);
  slots_[static_cast<size_t>(offset)] = slot;
  return slot;
}

// The slot is a reference into commandSlots_, so the result is stored on every way out, refusals
// included. `offset` must lie inside the page; it is not checked here.
const DecodedCommand* DecodedPage::decodeCommand(int32_t offset, const Dispatcher& dispatcher) {
  const DecodedCommand*& slot = commandSlots_[static_cast<size_t>(offset)];
  const uint8_t b = bytes_[offset];
  // Text before a command is printed on the way: not for this path.
  if (b == 0x20 || b >= 0x80) return slot = &uncachedCommand_;
  int32_t length = 0;
  const DispatchTarget target = dispatcher.target(bytes_ + offset, size_ - offset, length);
  if (target.handler == nullptr) return slot = &uncachedCommand_;
  DecodedCommand command{target, offset + length};
  // A scratch list reused from command to command; what must last is copied out below.
  operands_.clear();
  int32_t at = command.operands;
  std::string_view signature = target.operands;
  // The loop head's shape follows from its kind byte.
  if (signature == "*" && b == '<' && at < size_) {
    operands_.push_back({DecodedOperand::Byte, 0, at, at + 1, bytes_[at]});
    signature = loopOperands(bytes_[at]);
    ++at;
  }
  // Decoding may stop early. The operands read so far are kept, `end` marks where they stop, and
  // kNotWhole tells such a command from a complete one.
  const bool whole = decodeOperands(signature, at);
  command.end = at;
  command.operandCount = static_cast<uint32_t>(operands_.size());
  command.wholeCount = whole ? command.operandCount : DecodedCommand::kNotWhole;
  for (const DecodedOperand& operand : operands_) {
    if (operand.kind != DecodedOperand::Expression) continue;
    const CompiledExpression& expression = expressions_[operand.value];
    // The command takes the deepest stack need among its expressions.
    if (expression.maxDepth > command.maxDepth) command.maxDepth = expression.maxDepth;
  }
  if (!operands_.empty()) {
    // Each command's operands get an allocation of their own, so firstOperand and lastOperand stay
    // valid when operands_ is cleared or commandOperands_ grows.
    commandOperands_.push_back(std::make_unique<DecodedOperand[]>(operands_.size()));
    DecodedOperand* kept = commandOperands_.back().get();
    std::copy(operands_.begin(), operands_.end(), kept);
    command.firstOperand = kept;
    command.lastOperand = kept + operands_.size();
  }
  commands_.push_back(command);
  return slot = &commands_.back();
}

// Appends to operands_ and moves `at` past each operand added. On false, `at` stands just after
// the last one added, where the undecoded part starts.
bool DecodedPage::decodeOperands(std::string_view signature, int32_t& at) {
  const int32_t last = size_ - 1;
  auto add = [&](DecodedOperand::Kind kind, int32_t length, uint32_t value) {
    operands_.push_back({kind, 0, at, at + length, value});
    at += length;
  };
  for (const char form : signature) {
    switch (form) {
      case 'b':
      case 'k':
        if (at > last) return false;
        add(DecodedOperand::Byte, 1, bytes_[at]);
        // What follows a selector depends on its value.
        if (form == 'k') return false;
        break;
      case 'w':
        if (at + 1 > last) return false;
        // A word is kept as two byte operands, low byte first; add() moves `at`, so the second
        // call reads the next byte.
        add(DecodedOperand::Byte, 1, bytes_[at]);
        add(DecodedOperand::Byte, 1, bytes_[at]);
        break;
      case 'a':
        if (at + 3 > last) return false;
        // Least significant byte first: 10 02 00 00 is address 0x210.
        add(DecodedOperand::Address, 4,
            static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
                static_cast<uint32_t>(bytes_[at + 2]) << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24);
        break;
      case 'v':
      case 'u':
      case 'V':
      case 'U': {
        if (at > last) return false;
        const uint8_t first = bytes_[at];
        // One byte holds a low variable number, so 85 is variable 5; the two-byte form below reads
        // C1 05 as 0x105.
        if (first < 0xC0) {
          add(DecodedOperand::Variable, 1, first & 0x7Fu);
        } else {
          // The array-element form holds an expression of its own.
          if (at + 1 > last || (first == 0xC0 && bytes_[at + 1] < 0x40)) return false;
          add(DecodedOperand::Variable, 2, static_cast<uint32_t>((first & 0x03) << 8 | bytes_[at + 1]));
        }
        if (form == 'V' || form == 'U') {
          if (at > last) return false;
          add(DecodedOperand::Byte, 1, bytes_[at]);
        }
        break;
      }
      case 'e': {
        if (at > last) return false;
        // Compiled at first sight only; another command that reaches the same offset shares the
        // result, including a refusal.
        const uint32_t slot = slots_[static_cast<size_t>(at)] == kUnknown ? compile(at) : slots_[static_cast<size_t>(at)];
        if (slot == kUncached) return false;
        const int32_t start = at;
        at = expressions_[slot].end;
        const CompiledExpression& expression = expressions_[slot];
        // The evaluation code and both values are copied into the operand, so simple kinds can be
        // read from it directly; the slot still leads to the full expression.
        operands_.push_back({DecodedOperand::Expression, evaluationOf(expression), start, at, slot, expression.value,
                             expression.operand});
        break;
      }
      default:
        return false;  // strings and shapes of their own
    }
  }
  return true;
}

}  // namespace vantor::script
