/*
 * Builds the players, the mixer and the devices under them, and joins them with callbacks. The
 * mixer reports back through two lambdas, one stopping the sound of a line and the other posting a
 * FadeEnded event; the CD device posts its notifications to the same event pump. Shutting down and
 * restarting both deal with the mixer before they stop the players.
 */
#include "sound/sound_system.h"

#include "platform/mixer_wave_out.h"
#include "platform/track_cd.h"

namespace vantor::sound {
namespace {

std::unique_ptr<MixerControls> makeMixerControls(platform::Platform& platform, bool access) {
  if (!access) return std::make_unique<NoMixerAccess>();
  return std::make_unique<OutputMixer>(platform.audio, &platform.config);
}

std::unique_ptr<platform::CdAudio> makeCdAudio(platform::Platform& platform) {
  platform::EventPump& events = platform.events;
  // Holds the event pump by reference, so the pump must outlive the CD device.
  auto notify = [&events](uint32_t serial) {
    platform::Event event;
    event.type = platform::EventType::CdNotify;
    event.code = serial;
    events.postNotification(event);
  };
  return std::make_unique<platform::TrackCd>(platform.files, platform.audio, platform.sync, notify);
}

}  // namespace

// Members are built in the header's order, not this list's: the devices must stay declared before
// the players and the mixer that take references to them.
SoundSystem::SoundSystem(platform::Platform& platform, archive::CachedArchiveSet& waves, archive::ArchiveSet& midis,
                         bool mixerAccess)
    : waves_(waves),
      dialogs_(platform.dialogs),
      mixerAccess_(mixerAccess),
      waveOut_(std::make_unique<platform::MixerWaveOut>(platform.audio)),
      cdAudio_(makeCdAudio(platform)),
      mixerControls_(makeMixerControls(platform, mixerAccess)),
      midiPlayer_(platform, midis),
      wavePlayer_(*waveOut_, platform.sync, waves),
      cdPlayer_(*cdAudio_),
      mixer_(*mixerControls_, platform.sync, platform.clock, [this](int line) { stopLine(line); },
             [&events = platform.events] {
               platform::Event event;
               event.type = platform::EventType::FadeEnded;
               events.postNotification(event);
             }) {}

SoundSystem::~SoundSystem() { shutDown(); }

void SoundSystem::shutDown() {
  closeVolumeWindow();
  routing_ = mixer_.shutDownMixer();
  midiPlayer_.stopMidi();
  wavePlayer_.stopWave();
  cdPlayer_.closeCd();
}

void SoundSystem::restart() {
  mixer_.restartFades();
  stopLine(0);
  pendingCdRepeats = kRepeatForever;
  pendingMidiLoops = kRepeatForever;
}

void SoundSystem::stopLine(int line) {
  if (line == 0 || line == 1) cdPlayer_.stopCd();
  if (line == 0 || line == 2) midiPlayer_.stopMidi();
  if (line == 0 || line == 3) wavePlayer_.stopWave();
}

}  // namespace vantor::sound
