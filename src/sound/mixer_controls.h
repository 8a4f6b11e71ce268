// The controls of the audio mixer that the sound lines go through: seven
// entries (main, CD, MIDI, wave, line input, auxiliary input, microphone),
// each with a 16-bit volume control and a mute control, either of which
// may be missing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio_output.h"
#include "platform/config_store.h"

namespace vantor::sound {

enum class MixerControl : uint8_t { Main, Cd, Midi, Wave, LineInput, AuxInput, Microphone };
inline constexpr int kMixerControlCount = 7;
inline constexpr uint16_t kFullVolume = 0xFFFF;

class MixerControls {
 public:
  virtual ~MixerControls() = default;
  // False when there is no mixer to open.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool hasVolume(int control) const = 0;
  virtual bool hasMute(int control) const = 0;
  // True when the control exists and took the value. Any thread.
  virtual bool setVolume(int control, uint16_t value) = 0;
  virtual bool setMute(int control, bool muted) = 0;
  virtual uint16_t volume(int control) const = 0;
  virtual bool mute(int control) const = 0;
};

// Our own mixer: the main, CD, MIDI and wave lines of the audio output,
// each scaled linearly by its volume / 65535 (the main line scales the
// whole mix). The three external inputs do not exist here. As a system's
// mixer keeps its settings from one run to the next, this one keeps its
// volumes and mutes in the configuration store (beside the inputs'
// routing): read when it opens, written when it closes, where they changed.
class OutputMixer final : public MixerControls {
 public:
  // `store` may be null: nothing is kept.
  OutputMixer(platform::AudioOutput& output, platform::ConfigStore* store) : output_(output), store_(store) {}

  bool open() override;
  void close() override;
  bool hasVolume(int control) const override { return isLine(control); }
  bool hasMute(int control) const override { return isLine(control); }
  bool setVolume(int control, uint16_t value) override;
  bool setMute(int control, bool muted) override;
  uint16_t volume(int control) const override { return isLine(control) ? volumes_[control].load() : 0; }
  bool mute(int control) const override { return isLine(control) && mutes_[control].load(); }

  // The values kept in the store, under the mixer's key.
  static constexpr const char* kVolumeValues[4] = {"MainVolume", "CDVolume", "MIDIVolume", "WaveVolume"};
  static constexpr const char* kMuteValues[4] = {"MainMute", "CDMute", "MIDIMute", "WaveMute"};

 private:
  static constexpr int kLines = 4;
  static bool isLine(int control) { return control >= 0 && control < kLines; }
  void send(int control);

  platform::AudioOutput& output_;
  platform::ConfigStore* store_;
  std::array<std::atomic<uint16_t>, kLines> volumes_{kFullVolume, kFullVolume, kFullVolume, kFullVolume};
  std::array<std::atomic<bool>, kLines> mutes_{};
  // What the store held (or the defaults), to write only what changed.
  std::array<uint16_t, kLines> keptVolumes_{kFullVolume, kFullVolume, kFullVolume, kFullVolume};
  std::array<bool, kLines> keptMutes_{};
};

// The build without mixer access: opening succeeds without finding any
// control, setting does nothing and succeeds, reading gives 0 and off.
class NoMixerAccess final : public MixerControls {
 public:
  bool open() override { return true; }
  void close() override {}
  bool hasVolume(int) const override { return false; }
  bool hasMute(int) const override { return false; }
  bool setVolume(int, uint16_t) override { return true; }
  bool setMute(int, bool) override { return true; }
  uint16_t volume(int) const override { return 0; }
  bool mute(int) const override { return false; }
};

}  // namespace vantor::sound
