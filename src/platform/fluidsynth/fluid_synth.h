// FluidSynth playing a General MIDI SoundFont: the synthesizer of the
// MIDI line when a sound device is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/midi_synth.h"

namespace vantor::platform {

// The SoundFont to load: `asked` (--soundfont) when given, else the first
// of `candidates` that exists. Empty when there is none.
std::string chooseSoundFont(const std::string& asked, const std::vector<std::string>& candidates);

// The system's General MIDI SoundFonts, in order of preference.
const std::vector<std::string>& systemSoundFonts();

// Null with `error` set when the SoundFont cannot be loaded. `gain`
// scales FluidSynth's own default level (1 = as FluidSynth plays).
std::unique_ptr<MidiSynth> makeFluidSynth(const std::string& soundFont, double gain, int rate, std::string& error);

}  // namespace vantor::platform
