// The sound family 'S': music (commands_midi.cpp) and the rows of every
// 'S' sub-command (commands_sound.cpp).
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

}  // namespace vantor::sound
