// Flow control: '!', '{', '@', '>', '\\', '<', '~', '%', '&' and 'O'.
#include "core/commands_flow.h"

#include "script/operand_shapes.h"

namespace vantor::core {
namespace {

// Leaves the current page call: its subroutines and saved variables are
// dropped and the caller's page and position restored.
void pageReturn(script::ScenarioReader& reader, script::CallStack& callStack) {
  script::VariableBank& vars = reader.variables();
  callStack.dropSubroutines(-1, [&vars](uint16_t p, uint16_t i, uint16_t v) { vars.set({p, i}, v); });
  uint16_t page = 0;
  int32_t position = 0;
  callStack.popPageCall(page, position);
  // Without a page-call record this loads page 0, which fails: the reader
  // then has no page and the run ends at the next command.
  if (reader.loadPage(page)) reader.setPosition(position);
}

void jumpTo(script::ScenarioReader& reader, uint32_t address) { reader.setPosition(static_cast<int32_t>(address)); }

// The slow halves of the commands taken whole when they can be, kept out
// of line so that the whole halves stay short.
[[gnu::noinline]] bool assignRead(script::ScenarioReader& r) {
  script::VariableAddress target;
  if (!r.readVariable(true, target)) return false;
  r.variables().set(target, r.evaluate());
  return true;
}

// The whole halves take the common operands (constants and variables not
// bound to arrays) in a short path that makes no call; any other operand
// sends the command to the same half in full, out of line.
[[gnu::noinline]] bool assignWhole(script::ScenarioReader& r, const script::DecodedOperand* o) {
  const uint16_t value = r.evaluateOperand(o[1]);
  if (uint16_t* target = r.operandSlot(o[0])) *target = value;
  return true;
}

bool assign(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  const script::DecodedOperand* o = r.takeWholeOperands(2);
  if (o == nullptr) return assignRead(r);
  uint16_t value = 0;
  uint16_t* target = r.operandDirect(o[0]);
  if (target == nullptr || !r.evaluateDirect(o[1], value)) [[unlikely]] return assignWhole(r, o);
  *target = value;
  return true;
}

[[gnu::noinline]] bool branchRead(script::ScenarioReader& r) {
  uint16_t value = r.evaluate();
  uint32_t address = r.readAddress();
  if (value == 0) jumpTo(r, address);
  return true;
}

[[gnu::noinline]] bool branchWhole(script::ScenarioReader& r, const script::DecodedOperand* o) {
  if (r.evaluateOperand(o[0]) == 0) jumpTo(r, o[1].value);
  return true;
}

bool branch(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  const script::DecodedOperand* o = r.takeWholeOperands(2);
  if (o == nullptr) return branchRead(r);
  uint16_t value = 0;
  if (!r.evaluateDirect(o[0], value)) [[unlikely]] return branchWhole(r, o);
  if (value == 0) jumpTo(r, o[1].value);
  return true;
}

bool jump(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  if (const script::DecodedOperand* o = r.takeWholeOperands(1)) {
    jumpTo(r, o[0].value);
    return true;
  }
  jumpTo(r, r.readAddress());
  return true;
}

bool subroutine(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  uint32_t address = r.readAddress();
  if (address != 0) {
    // A call nested deeper than the stack holds ends the run.
    if (!c.callStack.pushReturn(r.position())) return false;
    jumpTo(r, address);
    return true;
  }
  script::VariableBank& vars = r.variables();
  c.callStack.restoreVariables(-1, [&vars](uint16_t p, uint16_t i, uint16_t v) { vars.set({p, i}, v); });
  int32_t position = 0;
  if (!c.callStack.popReturn(position)) position = 0;
  r.setPosition(position);
  return true;
}

// One pass of a loop head: counts the variable on (kind 1) and leaves the
// loop when it is past the limit.
[[gnu::always_inline]] inline void loopPass(script::ScenarioReader& r, uint8_t kind, uint32_t exitAddress,
                                            uint16_t* found, uint16_t limit, uint16_t direction, uint16_t stepSize) {
  // A counter outside the variables reads 0 and keeps no value.
  uint16_t none = 0;
  uint16_t& value = found != nullptr ? *found : none;
  if (direction == 0) {
    if (kind == 1) {
      if (value < stepSize) {
        value = 0;
        jumpTo(r, exitAddress);
        return;
      }
      value = static_cast<uint16_t>(value - stepSize);
    }
    if (value < limit) jumpTo(r, exitAddress);
  } else {
    if (kind == 1) value = static_cast<uint16_t>(value + stepSize);
    if (found == nullptr) value = 0;
    if (value > limit) jumpTo(r, exitAddress);
  }
}

[[gnu::noinline]] bool loopRead(script::ScenarioReader& r) {
  uint8_t kind = r.readByte();
  if (kind == script::kLoopKindWithPadding) {
    r.readByte();
    r.readByte();
  }
  uint32_t exitAddress = r.readAddress();
  script::VariableAddress counter;
  if (r.readVariable(true, counter)) r.readByte();
  uint16_t limit = r.evaluate();
  uint16_t direction = r.evaluate();
  uint16_t stepSize = r.evaluate();
  loopPass(r, kind, exitAddress, r.variables().find(counter), limit, direction, stepSize);
  return true;
}

// The operands after the kind byte (and the two bytes a kind-0 head has).
const script::DecodedOperand* loopOperands(const script::DecodedOperand* whole) {
  return whole + (whole[0].value == script::kLoopKindWithPadding ? 3 : 1);
}

[[gnu::noinline]] bool loopWhole(script::ScenarioReader& r, const script::DecodedOperand* whole) {
  const script::DecodedOperand* o = loopOperands(whole);
  loopPass(r, static_cast<uint8_t>(whole[0].value), o[0].value, r.operandSlot(o[1]), r.evaluateOperand(o[3]),
           r.evaluateOperand(o[4]), r.evaluateOperand(o[5]));
  return true;
}

bool loop(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  // Decoded whole: kind [2 bytes] exit counter 0x7F limit direction step.
  const script::DecodedOperand* whole = r.takeWholeOperands(7);
  if (whole == nullptr) whole = r.takeWholeOperands(9);
  if (whole == nullptr) return loopRead(r);
  const script::DecodedOperand* o = loopOperands(whole);
  uint16_t limit = 0;
  uint16_t direction = 0;
  uint16_t stepSize = 0;
  uint16_t* counter = r.operandDirect(o[1]);
  if (counter == nullptr || !r.evaluateDirect(o[3], limit) || !r.evaluateDirect(o[4], direction) ||
      !r.evaluateDirect(o[5], stepSize)) [[unlikely]] {
    return loopWhole(r, whole);
  }
  loopPass(r, static_cast<uint8_t>(whole[0].value), o[0].value, counter, limit, direction, stepSize);
  return true;
}

bool pageCall(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t w = r.readWord();
  const script::PageCallForm form = script::pageCallForm(w);
  if (form == script::PageCallForm::Fetch) {
    script::VariableAddress target;
    if (r.readVariable(true, target)) {
      r.readByte();
      r.variables().set(target, c.pageReturnValue);
    }
    return true;
  }
  if (form == script::PageCallForm::Return) {
    c.pageReturnValue = r.evaluate();
    pageReturn(r, c.callStack);
    return true;
  }
  uint32_t address = r.readAddress();
  if (r.overrun()) return false;
  if (!c.callStack.pushPageCall(static_cast<uint16_t>(r.currentPage()), r.position())) return false;
  if (r.loadPage(w)) jumpTo(r, address);
  return true;
}

bool pageCallShort(FlowContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t e = r.evaluate();
  if (r.overrun()) return false;
  if (e == 0) {
    pageReturn(r, c.callStack);
    return true;
  }
  if (!c.callStack.pushPageCall(static_cast<uint16_t>(r.currentPage()), r.position())) return false;
  r.loadPage(static_cast<uint32_t>(e) + 1);
  return true;
}

bool pageJump(FlowContext& c) {
  uint16_t e = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.reader.loadPage(static_cast<uint32_t>(e) + 1);
  return true;
}

bool end(FlowContext&) { return false; }

using R = script::Rows<FlowContext>;
constexpr script::CommandForm kRows[] = {
    R::form<&assign>('!', -1, "ve", "variable = expression"),
    R::form<&branch>('{', -1, "ea", "if expression is 0, jump to the address"),
    R::form<&jump>('@', -1, "a", "jump to the address"),
    R::form<&jump>('>', -1, "a", "jump to the address (closes a loop)"),
    R::form<&subroutine>('\\', -1, "a", "call the subroutine at the address; address 0 returns"),
    R::form<&loop>('<', -1, "*", "kind, [2 bytes], exit address, variable, 0x7F, limit, direction, step"),
    R::form<&pageCall>('~', -1, "*", "word w: 0xFFFF fetch the page-return value, 0 return with a value, else call page w at an address"),
    R::form<&pageCallShort>('%', -1, "e", "page call to page e + 1; 0 returns"),
    R::form<&pageJump>('&', -1, "e", "continue at the start of page e + 1"),
    R::form<&end>('O', -1, "", "end the run"),
};

}  // namespace

script::FamilyRows<FlowContext> flowRows() { return {kRows}; }

}  // namespace vantor::core
