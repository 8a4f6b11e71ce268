/*
 * Settles which of three sequencers the caller gets: one on a NullSynth, one with no synthesizer,
 * or one playing the chosen SoundFont.
 */
#include "platform/sdl/midi.h"

#include <cstdio>

#include "platform/fluidsynth/fluid_synth.h"

namespace vantor::platform {

std::unique_ptr<MidiSequencer> makeSdlMidi(AudioOutput& audio, const std::string& soundFont, double gain) {
  // Tested first, so that a silent run neither looks for a SoundFont nor warns.
  if (!audio.available()) return std::make_unique<MidiSequencer>(&audio, std::make_unique<NullSynth>());
  const std::string path = chooseSoundFont(soundFont, systemSoundFonts());
  if (path.empty()) {
    std::fprintf(stderr,
                 "vantor36: warning: no General MIDI SoundFont (install timgm6mb-soundfont or use --soundfont); "
                 "no music\n");
    return std::make_unique<MidiSequencer>(&audio, nullptr);
  }
  std::string error;
  std::unique_ptr<MidiSynth> synth = makeFluidSynth(path, gain, audio.sampleRate(), error);
  if (!synth) std::fprintf(stderr, "vantor36: warning: %s; no music\n", error.c_str());
  // After a failed load synth is null, as in the case above.
  return std::make_unique<MidiSequencer>(&audio, std::move(synth));
}

}  // namespace vantor::platform
