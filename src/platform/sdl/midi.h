// The MIDI mapper of the SDL backend: the sequencer playing FluidSynth
// into the MIDI line of the sound device.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_output.h"
#include "platform/midi_sequencer.h"

namespace vantor::platform {

// With a device: FluidSynth on `soundFont` (--soundfont; empty: the system's
// General MIDI SoundFont). None found or loadable: one warning line, and a
// sequencer with no synthesizer, whose streams do not open. Without a
// device (silent runs): a sequencer that keeps time and makes no sound.
std::unique_ptr<MidiSequencer> makeSdlMidi(AudioOutput& audio, const std::string& soundFont, double gain);

}  // namespace vantor::platform
