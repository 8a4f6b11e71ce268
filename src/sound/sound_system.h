// The sound system: owner of the three players (MIDI, wave, CD), of the
// mixer lines they play through, of the devices under them, and of the
// counts that 'S' commands leave for the next start.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/archive.h"
#include "platform/cd_audio.h"
#include "platform/platform.h"
#include "platform/wave_out.h"
#include "sound/cd_player.h"
#include "sound/midi_player.h"
#include "sound/mixer.h"
#include "sound/mixer_controls.h"
#include "sound/mixer_panel.h"
#include "sound/wave_player.h"

namespace vantor::sound {

class SoundSystem {
 public:
  // The archive sets stay the caller's; they must outlive the sound system.
  // Without `mixerAccess` (the 3.14a build) the mixer lines change no
  // volume; their fades still run and stop the sound.
  SoundSystem(platform::Platform& platform, archive::CachedArchiveSet& waves, archive::ArchiveSet& midis,
              bool mixerAccess);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  MidiPlayer& midi() { return midiPlayer_; }
  WavePlayer& wave() { return wavePlayer_; }
  CdPlayer& cd() { return cdPlayer_; }
  Mixer& mixer() { return mixer_; }
  archive::CachedArchiveSet& waveSet() { return waves_; }

  // Opens the mixer with the inputs' routing from the configuration.
  bool openMixer(const RoutingValues& routing) { return mixer_.openMixer(routing); }
  // Ends the fades, stops every sound and closes the CD (the end of the
  // run). The routing to keep is then `routing()`.
  void shutDown();
  const RoutingValues& routing() const { return routing_; }
  // The sound of a line whose fade asked for it: 0 every sound, 1 the CD,
  // 2 the music, 3 the wave. Main thread.
  void stopLine(int line);
  // Every sound stopped and the counts the 'S' commands leave back at their
  // start, the mixer lines' fades ended and the lines back at 100 % (a
  // game started anew); the user levels stay as they are.
  void restart();

  // The volume window over the mixer lines, beside the game; opening fails
  // when it is already open. Main thread.
  bool openVolumeWindow() { return dialogs_.openVolumeWindow(panel_); }
  void closeVolumeWindow() { dialogs_.closeVolumeWindow(); }
  // Mixer devices the system reports: none in the build without mixer
  // access (its menu item for the volume window is greyed).
  int mixerDeviceCount() const { return mixerAccess_ ? 1 : 0; }

  // Set by 'SL', used and reset to −1 by 'SS'.
  int32_t pendingCdRepeats = kRepeatForever;
  // Set by 'SG' 4, used by 'SG' 1: −1 = forever.
  int32_t pendingMidiLoops = kRepeatForever;

 private:
  archive::CachedArchiveSet& waves_;
  platform::Dialogs& dialogs_;
  bool mixerAccess_;
  std::unique_ptr<platform::WaveOut> waveOut_;
  std::unique_ptr<platform::CdAudio> cdAudio_;
  std::unique_ptr<MixerControls> mixerControls_;
  MidiPlayer midiPlayer_;
  WavePlayer wavePlayer_;
  CdPlayer cdPlayer_;
  Mixer mixer_;
  MixerPanel panel_{mixer_};
  RoutingValues routing_{};
};

}  // namespace vantor::sound
