// 'SX': the scenario's fades of the mixer lines (0 main, 1 CD, 2 MIDI,
// 3 wave).
#include "script/operand_shapes.h"
#include "sound/commands_sound.h"

namespace vantor::sound {
namespace {

constexpr uint8_t kLineCount = 4;

}  // namespace

// No fade ever runs yet: sub 2 says so for every line and sub 4 gives the
// full percentage; a line outside 0 to 3 is never "done" and its
// percentage is the sub-command byte.
bool lineFade(SoundContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t line = r.readByte();
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  const bool known = line < kLineCount;
  switch (script::lineFadeForm(sub)) {
    case script::LineFadeForm::Start:
      r.evaluate();
      r.evaluate();
      r.evaluate();
      return !r.overrun();
    case script::LineFadeForm::Finished: {
      script::VariableAddress v;
      if (!r.readVariable(true, v)) return false;
      r.variables().set(v, known ? 1 : 0);
      return true;
    }
    case script::LineFadeForm::Percentage: {
      script::VariableAddress v;
      if (!r.readVariable(true, v)) return false;
      r.variables().set(v, known ? 100 : sub);
      return true;
    }
    case script::LineFadeForm::Stop:
    case script::LineFadeForm::Nothing:
      return true;
  }
  return true;
}

}  // namespace vantor::sound
