#include "sound/sound_system.h"

#include "platform/mixer_wave_out.h"
#include "platform/track_cd.h"

namespace vantor::sound {
namespace {

std::unique_ptr<platform::CdAudio> makeCdAudio(platform::Platform& platform) {
  platform::EventPump& events = platform.events;
  auto notify = [&events](uint32_t serial) {
    platform::Event event;
    event.type = platform::EventType::CdNotify;
    event.code = serial;
    events.postNotification(event);
  };
  return std::make_unique<platform::TrackCd>(platform.files, platform.audio, platform.sync, notify);
}

}  // namespace

SoundSystem::SoundSystem(platform::Platform& platform, archive::CachedArchiveSet& waves, archive::ArchiveSet& midis)
    : waves_(waves),
      waveOut_(std::make_unique<platform::MixerWaveOut>(platform.audio)),
      cdAudio_(makeCdAudio(platform)),
      midiPlayer_(platform, midis),
      wavePlayer_(*waveOut_, platform.sync, waves),
      cdPlayer_(*cdAudio_) {}

SoundSystem::~SoundSystem() { shutDown(); }

void SoundSystem::shutDown() {
  midiPlayer_.stopMidi();
  wavePlayer_.stopWave();
  cdPlayer_.closeCd();
}

}  // namespace vantor::sound
