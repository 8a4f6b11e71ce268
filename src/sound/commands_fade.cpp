// 'SX': the scenario's fades of the mixer lines (0 main, 1 CD, 2 MIDI,
// 3 wave).
#include "script/operand_shapes.h"
#include "sound/commands_sound.h"

namespace vantor::sound {

// A line outside 0 to 3 starts no fade, is never done, and its
// percentage reads as the sub-command byte.
bool lineFade(SoundContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t line = r.readByte();
  const uint8_t sub = r.readByte();
  if (r.overrun()) return false;
  const bool known = line < kLineCount;
  Mixer& mixer = c.sound.mixer();
  script::VariableAddress v;
  switch (script::lineFadeForm(sub)) {
    case script::LineFadeForm::Start: {
      const uint16_t duration = r.evaluate();
      const uint16_t target = r.evaluate();
      const uint16_t stop = r.evaluate();
      if (r.overrun()) return false;
      // The target's low 8 bits: 356 is 100, 101 is refused.
      mixer.startFade(line, duration, target & 0xFF, stop != 0);
      return true;
    }
    case script::LineFadeForm::Finished:
      if (!r.readVariable(true, v)) return false;
      r.variables().set(v, known && mixer.fadeFinished(line) ? 1 : 0);
      return true;
    case script::LineFadeForm::Stop:
      mixer.stopFade(line);
      return true;
    case script::LineFadeForm::Percentage:
      if (!r.readVariable(true, v)) return false;
      r.variables().set(v, known ? mixer.linePercentage(line) : sub);
      return true;
    case script::LineFadeForm::Nothing:
      return true;
  }
  return true;
}

}  // namespace vantor::sound
