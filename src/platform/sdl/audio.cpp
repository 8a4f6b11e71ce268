/*
 * Hands the engine its sound output: makeSdlAudio tries a real device first and falls back to a
 * clocked null output when muted or when opening fails. Once a device runs, SDL's audio thread
 * calls callback, which fills each buffer from mix_, the same state that attach and the gain
 * setters change from the caller's side.
 */
#include "platform/sdl/audio.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/audio_mix.h"
#include "platform/clocked_audio_output.h"

namespace vantor::platform {
namespace {

constexpr int kRate = 44100;
constexpr Uint16 kDeviceFrames = 1024;  // about 23 ms a callback

class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override {
    // Closing the device first ends the callback, which reaches mix_ through a raw pointer to this
    // object; the subsystem can go after that.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    // SDL converts to whatever the device takes; the mix stays 44.1 kHz stereo float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
    if (device_ == 0) {
      error = SDL_GetError();
      return false;
    }
    // SDL opens a device paused, so the callback starts running from here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool available() const override { return true; }
  int sampleRate() const override { return kRate; }
  void attach(AudioLine line, AudioSource* source) override {
    // Holding the device lock keeps the callback out while the source of a line changes.
    SDL_LockAudioDevice(device_);
    mix_.setSource(line, source);
    SDL_UnlockAudioDevice(device_);
  }
  void setLineGain(AudioLine line, float gain, bool muted) override { mix_.setLineGain(line, gain, muted); }
  void setMainGain(float gain, bool muted) override { mix_.setMainGain(gain, muted); }

 private:
  static void SDLCALL callback(void* userdata, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    // A frame is two floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    self->mix_.mix(reinterpret_cast<float*>(stream), frames, kRate);
  }

  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec have_{};
  LineMix mix_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSdlAudio(bool mute, Clock& clock, Sync& sync) {
  if (!mute) {
    auto device = std::make_unique<SdlAudioOutput>();
    std::string error;
    // After a failed open the object is destroyed here, and its destructor undoes a subsystem
    // start that had succeeded.
    if (device->open(error)) return device;
    std::fprintf(stderr, "vantor36: warning: no sound device (%s); running silent\n", error.c_str());
  }
  return std::make_unique<ClockedAudioOutput>(clock, sync);
}

}  // namespace vantor::platform
