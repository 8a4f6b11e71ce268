// Flow control: '!', '{', '@', '>', '\\', '<', '~', '%', '&' and 'O'.
#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::commandAssign() {
  VariableAddress target;
  if (!reader_.readVariable(true, target)) return false;
  reader_.variables().set(target, reader_.evaluate());
  return true;
}

bool ScenarioDecoder::commandIf() {
  uint16_t value = reader_.evaluate();
  uint32_t address = reader_.readAddress();
  if (value == 0) jumpTo(address);
  return true;
}

bool ScenarioDecoder::commandJump() {
  jumpTo(reader_.readAddress());
  return true;
}

bool ScenarioDecoder::commandLoopEnd() { return commandJump(); }

bool ScenarioDecoder::commandSubroutine() {
  uint32_t address = reader_.readAddress();
  if (address != 0) {
    // A call nested deeper than the stack holds ends the run.
    if (!callStack_.pushReturn(reader_.position())) return false;
    jumpTo(address);
    return true;
  }
  callStack_.restoreVariables(-1, [this](uint16_t p, uint16_t i, uint16_t v) { writeBack(p, i, v); });
  int32_t position = 0;
  if (!callStack_.popReturn(position)) position = 0;
  reader_.setPosition(position);
  return true;
}

bool ScenarioDecoder::commandLoop() {
  uint8_t kind = reader_.readByte();
  if (kind == 0) {
    reader_.readByte();
    reader_.readByte();
  }
  uint32_t exitAddress = reader_.readAddress();
  VariableAddress counter;
  if (reader_.readVariable(true, counter)) reader_.readByte();
  uint16_t limit = reader_.evaluate();
  uint16_t direction = reader_.evaluate();
  uint16_t stepSize = reader_.evaluate();
  VariableBank& vars = reader_.variables();
  if (direction == 0) {
    if (kind == 1) {
      uint16_t value = vars.get(counter);
      if (value < stepSize) {
        vars.set(counter, 0);
        jumpTo(exitAddress);
        return true;
      }
      vars.set(counter, static_cast<uint16_t>(value - stepSize));
    }
    if (vars.get(counter) < limit) jumpTo(exitAddress);
  } else {
    if (kind == 1) vars.set(counter, static_cast<uint16_t>(vars.get(counter) + stepSize));
    if (vars.get(counter) > limit) jumpTo(exitAddress);
  }
  return true;
}

void ScenarioDecoder::pageReturn() {
  callStack_.dropSubroutines(-1, [this](uint16_t p, uint16_t i, uint16_t v) { writeBack(p, i, v); });
  uint16_t page = 0;
  int32_t position = 0;
  callStack_.popPageCall(page, position);
  // Without a page-call record this loads page 0, which fails: the reader
  // then has no page and the run ends at the next command.
  if (reader_.loadPage(page)) reader_.setPosition(position);
}

bool ScenarioDecoder::commandPageCall() {
  uint16_t w = reader_.readWord();
  if (w == 0xFFFF) {
    VariableAddress target;
    if (reader_.readVariable(true, target)) {
      reader_.readByte();
      reader_.variables().set(target, pageReturnValue_);
    }
    return true;
  }
  if (w == 0) {
    pageReturnValue_ = reader_.evaluate();
    pageReturn();
    return true;
  }
  uint32_t address = reader_.readAddress();
  if (reader_.overrun()) return false;
  if (!callStack_.pushPageCall(static_cast<uint16_t>(reader_.currentPage()), reader_.position())) return false;
  if (reader_.loadPage(w)) jumpTo(address);
  return true;
}

bool ScenarioDecoder::commandPageCallShort() {
  uint16_t e = reader_.evaluate();
  if (reader_.overrun()) return false;
  if (e == 0) {
    pageReturn();
    return true;
  }
  if (!callStack_.pushPageCall(static_cast<uint16_t>(reader_.currentPage()), reader_.position())) return false;
  reader_.loadPage(static_cast<uint32_t>(e) + 1);
  return true;
}

bool ScenarioDecoder::commandPageJump() {
  uint16_t e = reader_.evaluate();
  if (reader_.overrun()) return false;
  reader_.loadPage(static_cast<uint32_t>(e) + 1);
  return true;
}

bool ScenarioDecoder::commandO() { return false; }

}  // namespace vantor::core
