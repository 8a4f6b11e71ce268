/*
 * Keeps a volume and a mute for four output lines and turns each change into a gain on the audio
 * output. Opening loads the kept values from the configuration store, then pushes every line out;
 * the setters store a value before sending it; closing writes back what differs. The live arrays
 * are atomic, while the kept copies are plain and used only by open and close.
 */
#include "sound/mixer_controls.h"

#include "archive/configuration.h"

namespace vantor::sound {

bool OutputMixer::open() {
  if (store_ != nullptr && store_->openKey(archive::kMixerKey, nullptr)) {
    for (int line = 0; line < kLines; ++line) {
      // A stored volume above 16 bits is no volume: the default stays.
      const auto volume = store_->readNumber(archive::kMixerKey, kVolumeValues[line]);
      if (volume && *volume <= kFullVolume) keptVolumes_[line] = static_cast<uint16_t>(*volume);
      const auto muted = store_->readNumber(archive::kMixerKey, kMuteValues[line]);
      if (muted) keptMutes_[line] = *muted == 1;
    }
  }
  // Runs even when the store is null or its key does not open, so the output starts in step with
  // the arrays.
  for (int line = 0; line < kLines; ++line) {
    volumes_[line] = keptVolumes_[line];
    mutes_[line] = keptMutes_[line];
    send(line);
  }
  return true;
}

void OutputMixer::close() {
  if (store_ == nullptr || !store_->openKey(archive::kMixerKey, nullptr)) return;
  // A line at its level has the level × 256 (0xFF00 for 0xFFFF): what
  // counts as a change is a change of the level.
  for (int line = 0; line < kLines; ++line) {
    // A kept 0xFFFF and a live 0xFF00 both have level 255, so nothing is written; 0xFE00 has level
    // 254 and is.
    if (volumes_[line] / 256 != keptVolumes_[line] / 256) store_->writeNumber(archive::kMixerKey, kVolumeValues[line], volumes_[line]);
    if (mutes_[line] != keptMutes_[line]) store_->writeNumber(archive::kMixerKey, kMuteValues[line], mutes_[line] ? 1 : 0);
    keptVolumes_[line] = volumes_[line];
    keptMutes_[line] = mutes_[line];
  }
}

bool OutputMixer::setVolume(int control, uint16_t value) {
  if (!isLine(control)) return false;
  volumes_[control] = value;
  send(control);
  return true;
}

bool OutputMixer::setMute(int control, bool muted) {
  if (!isLine(control)) return false;
  mutes_[control] = muted;
  send(control);
  return true;
}

void OutputMixer::send(int control) {
  // Gives 0.0 to 1.0: 0x8000 becomes about 0.5.
  const float gain = static_cast<float>(volumes_[control].load()) / kFullVolume;
  const bool muted = mutes_[control].load();
  switch (static_cast<MixerControl>(control)) {
    case MixerControl::Main: output_.setMainGain(gain, muted); break;
    case MixerControl::Cd: output_.setLineGain(platform::AudioLine::Cd, gain, muted); break;
    case MixerControl::Midi: output_.setLineGain(platform::AudioLine::Midi, gain, muted); break;
    case MixerControl::Wave: output_.setLineGain(platform::AudioLine::Wave, gain, muted); break;
    default: break;
  }
}

}  // namespace vantor::sound
