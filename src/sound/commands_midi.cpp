// 'SG' and 'SI': the scenario's control of the music.
#include "sound/commands_sound.h"

namespace vantor::sound {
namespace {

// The 'SG' 2 value: hundredths of a second, the 32-bit position divided
// unsigned, low 16 bits kept (−1, no music, gives 39321).
uint16_t hundredths(int32_t positionMs) { return static_cast<uint16_t>(static_cast<uint32_t>(positionMs) / 10); }

}  // namespace

bool midiCommand(SoundContext& c) {
  script::ScenarioReader& r = c.reader;
  MidiPlayer& midi = c.sound.midi();
  const uint8_t selector = r.readByte();
  if (r.overrun()) return false;
  if (selector == 2) {
    script::VariableAddress v;
    if (!r.readVariable(true, v)) return false;
    r.variables().set(v, hundredths(midi.midiPosition()));
    return true;
  }
  const uint16_t e = r.evaluate();
  if (r.overrun()) return false;
  switch (selector) {
    case 0: midi.stopMidi(); break;
    case 1: midi.playMidi(e, c.sound.pendingMidiLoops); break;
    case 3:
      if (e == 0) midi.pauseMidi();
      if (e == 1) midi.resumeMidi();
      break;
    case 4: c.sound.pendingMidiLoops = e == 0 ? -1 : e; break;
    default: break;  // the expression is read, nothing more
  }
  return true;
}

bool soundInfo(SoundContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t what = r.readByte();
  if (r.overrun()) return false;
  if (what == 0) r.setResult(c.sound.midi().midiAvailable() ? 1 : 0);
  if (what == 1 || what == 2) r.setResult(1);
  return true;
}

}  // namespace vantor::sound
