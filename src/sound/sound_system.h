// The sound system: owner of the three players (MIDI, wave, CD), of the
// devices they play through, and of the counts that 'S' commands leave for
// the next start.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/archive.h"
#include "platform/cd_audio.h"
#include "platform/platform.h"
#include "platform/wave_out.h"
#include "sound/cd_player.h"
#include "sound/midi_player.h"
#include "sound/wave_player.h"

namespace vantor::sound {

class SoundSystem {
 public:
  // The archive sets stay the caller's; they must outlive the sound system.
  SoundSystem(platform::Platform& platform, archive::CachedArchiveSet& waves, archive::ArchiveSet& midis);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  MidiPlayer& midi() { return midiPlayer_; }
  WavePlayer& wave() { return wavePlayer_; }
  CdPlayer& cd() { return cdPlayer_; }
  archive::CachedArchiveSet& waveSet() { return waves_; }

  // Stops every sound and closes the CD (the end of the run).
  void shutDown();

  // Set by 'SL', used and reset to −1 by 'SS'.
  int32_t pendingCdRepeats = kRepeatForever;
  // Set by 'SG' 4, used by 'SG' 1: −1 = forever.
  int32_t pendingMidiLoops = kRepeatForever;

 private:
  archive::CachedArchiveSet& waves_;
  std::unique_ptr<platform::WaveOut> waveOut_;
  std::unique_ptr<platform::CdAudio> cdAudio_;
  MidiPlayer midiPlayer_;
  WavePlayer wavePlayer_;
  CdPlayer cdPlayer_;
};

}  // namespace vantor::sound
