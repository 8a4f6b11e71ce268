// A synthesizer the MIDI sequencer plays into. All calls come from the
// audio thread, in order: messages take effect at the first frame of the
// next render.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::platform {

class MidiSynth {
 public:
  virtual ~MidiSynth() = default;
  // status | data1 << 8 | data2 << 16 (a channel message).
  virtual void shortMessage(uint32_t message) = 0;
  // A complete system-exclusive message, F0 … F7.
  virtual void longMessage(const uint8_t* data, size_t size) = 0;
  // Ends every sounding note on every channel.
  virtual void allNotesOff() = 0;
  // Adds `frames` interleaved stereo frames at `rate` Hz into `out`.
  virtual void render(float* out, int frames, int rate) = 0;
};

// Takes every message and makes no sound (headless runs, no sound device).
class NullSynth final : public MidiSynth {
 public:
  void shortMessage(uint32_t) override {}
  void longMessage(const uint8_t*, size_t) override {}
  void allNotesOff() override {}
  void render(float*, int, int) override {}
};

}  // namespace vantor::platform
