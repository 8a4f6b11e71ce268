// The rows of the 'S' family, and the forms that only read their operands.
#include "sound/commands_sound.h"

#include "script/operand_shapes.h"
#include "script/variable_run.h"

namespace vantor::sound {
namespace {

// The operands are evaluated although their values are dropped, so that the reader ends up behind
// them; the command fails only when that overruns.
bool twoIgnored(SoundContext& c) {
  c.reader.evaluate();
  c.reader.evaluate();
  return !c.reader.overrun();
}

bool flagIgnored(SoundContext& c) {
  const uint8_t b = c.reader.readByte();
  // A byte above 1 fails here, before the expression is read.
  if (c.reader.overrun() || b > 1) return false;
  c.reader.evaluate();
  return !c.reader.overrun();
}

bool volumeIgnored(SoundContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t e = r.evaluate();
  if (r.overrun()) return false;
  // The first expression decides what follows: each 'e' is evaluated and dropped, each 'v' read as
  // a variable reference. With e 5 one variable is read, with e 2 one more expression.
  for (char kind : script::volumeOperands(e)) {
    if (kind == 'e') r.evaluate();
    script::VariableAddress v;
    if (kind == 'v' && !r.readVariable(true, v)) return false;
  }
  // Covers an overrun in the expressions read by the loop, which is not tested there.
  return !r.overrun();
}

// 'SR': what plays, for the CD (e 0) or the music (e 1).
bool whatPlays(SoundContext& c) {
  const uint16_t e = c.reader.evaluate();
  script::VariableAddress v;
  // Both operands are read before e is judged, so an e above 1 fails with the reader already past
  // them.
  if (c.reader.overrun() || !c.reader.readVariable(true, v)) return false;
  script::VariableRun run(c.reader.variables(), v, 4);
  if (e == 0) {
    CdPlayer& cd = c.sound.cd();
    // Both a stopped CD and a device that cannot tell its position end up as −1, and so store 0,
    // 0, 0, 0.
    const int64_t position = cd.isPlaying() ? cd.cdPosition() : -1;
    // The low byte is the track, kept 1-based here, while 'SC' stores track - 1: a position of
    // 0x00100203 stores 3, 1, 0, 0.
    const uint32_t track = position < 0 ? 0 : static_cast<uint32_t>(position) & 0xFF;
    run.store({track, position < 0 ? 0u : 1u, 0, 0});
    return true;
  }
  if (e == 1) {
    MidiPlayer& midi = c.sound.midi();
    // With no music the entry is 0, yet the second value stored is still 1, unlike the CD's; the
    // first value alone tells the two states apart.
    const auto entry = midi.isMidiPlaying() ? static_cast<uint32_t>(midi.currentMidiEntry()) : 0u;
    run.store({entry, 1, 0, 0});
    return true;
  }
  return false;
}

using R = script::Rows<SoundContext>;
// The letters give the operands in the order the handler reads them: b a byte, e an expression, v
// a variable, k the selector byte, and * a list that depends on the values read. The selected rows
// under 'S', 'G' name no handler, because midiCommand reads k and branches itself; a new selector
// needs a case there as well as a row.
constexpr script::CommandForm kRows[] = {
    R::form<&cdPosition>('S', 'C', "v", "CD position into 4 variables: track - 1, minutes, seconds, frames (999 x 4 when nothing plays)"),
    R::form<&twoIgnored>('S', 'D', "ee", "no effect"),
    R::form<&flagIgnored>('S', 'F', "be", "b must be 0 or 1 (otherwise the command fails); no effect"),
    R::form<&midiCommand>('S', 'G', "k", "music, selected by k; any other k reads an expression and does nothing"),
    R::selected('S', 'G', "e", "stop the music (e not used)", 0),
    R::selected('S', 'G', "e", "play MIDI entry e with the pending loop count", 1),
    R::selected('S', 'G', "v", "v = the music's position in hundredths of a second (39321 when none answers)", 2),
    R::selected('S', 'G', "e", "e 0: pause the music; 1: resume it; other values nothing", 3),
    R::selected('S', 'G', "e", "pending loop count = e, 0 meaning forever", 4),
    R::form<&soundInfo>('S', 'I', "b", "result = b 0: 1 when MIDI is available, else 0; 1 or 2: 1; 3 and above: unchanged"),
    R::form<&cdRepeats>('S', 'L', "e", "pending CD repeat count = e, 0 meaning forever"),
    R::form<&wavePreload>('S', 'M', "e", "preload wave entry e"),
    R::form<&waveDevice>('S', 'O', "v", "wave device into 6 variables: channels, volume support, 0, 0, 0, 0"),
    R::form<&wavePlay>('S', 'P', "ee", "play wave entry e, n times (0: until stopped)"),
    R::form<&wavePairPlay>('S', 'Q', "eee", "play mono wave entries e1 and e2 as one, n times (0: until stopped)"),
    R::form<&whatPlays>('S', 'R', "ev", "e 0: the CD track that plays, 1: the MIDI entry that plays, into 4 variables; other e fails"),
    R::form<&cdPlay>('S', 'S', "e", "e > 0: play CD track e + 1 with the pending repeat count; 0: stop the CD"),
    R::form<&waveStop>('S', 'T', "e", "stop the wave (e not used)"),
    R::form<&wavePlaying>('S', 'U', "vv", "v = 1 while a wave plays, else 0; w = its position in hundredths of a second"),
    R::form<&volumeIgnored>('S', 'V', "*", "no effect; e 1 to 3 read one more expression, 5 and 6 a variable"),
    R::form<&waveFormat>('S', 'W', "veee", "v = 2 when the wave device takes channels, rate (kHz), bits; else 1"),
    R::form<&lineFade>('S', 'X', "*", "fade of line b (0 main, 1 CD, 2 MIDI, 3 wave): 1 start; 2 v = fade over; 3 stop; 4 v = percentage"),
};

}  // namespace

// The table has static storage, so the result stays valid even where it only refers to the rows.
script::FamilyRows<SoundContext> soundRows() { return {kRows}; }

}  // namespace vantor::sound
