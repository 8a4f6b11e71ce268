// The sound family 'S': music (commands_midi.cpp), the CD (commands_cd.cpp),
// wave sounds (commands_wave.cpp), line fades (commands_fade.cpp), and the
// rows of every 'S' sub-command with the forms that do nothing
// (commands_sound.cpp).
#pragma once

#include <cstdint>

#include "script/command_table.h"
#include "script/scenario_reader.h"
#include "sound/sound_system.h"

namespace vantor::sound {

struct SoundContext {
  script::ScenarioReader& reader;
  SoundSystem& sound;
};

script::FamilyRows<SoundContext> soundRows();

// 'SG': stop, play, position, pause or resume, loop count.
bool midiCommand(SoundContext& c);
// 'SI': what the sound hardware can do.
bool soundInfo(SoundContext& c);

// 'SC': the CD's position into 4 variables.
bool cdPosition(SoundContext& c);
// 'SL': the repeat count of the next 'SS'.
bool cdRepeats(SoundContext& c);
// 'SS': play a CD track or stop the CD.
bool cdPlay(SoundContext& c);

// 'SM': preload a wave entry.
bool wavePreload(SoundContext& c);
// 'SO': the wave device into 6 variables.
bool waveDevice(SoundContext& c);
// 'SP': play a wave.
bool wavePlay(SoundContext& c);
// 'SQ': play two mono waves as one.
bool wavePairPlay(SoundContext& c);
// 'ST': stop the wave.
bool waveStop(SoundContext& c);
// 'SU': whether a wave plays, and how far in.
bool wavePlaying(SoundContext& c);
// 'SW': whether the wave device takes a format.
bool waveFormat(SoundContext& c);

// 'SX': the line fades.
bool lineFade(SoundContext& c);

}  // namespace vantor::sound
