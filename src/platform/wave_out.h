// Wave output: one voice that plays one buffer at a time, looped by the
// device, and answers where it is. Called from one thread at a time (the
// wave player's worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/sync.h"

namespace vantor::platform {

inline constexpr uint16_t kWaveFormatPcm = 1;

// The six fields of a wave format chunk.
struct WaveFormat {
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 22050;
  uint32_t averageBytesPerSecond = 22050;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;

  bool operator==(const WaveFormat&) const = default;
};

// Bits of `WaveOutCaps::support`.
inline constexpr uint32_t kWaveSupportVolume = 0x4;
inline constexpr uint32_t kWaveSupportLeftRightVolume = 0x8;

struct WaveOutCaps {
  uint16_t channels = 2;
  // The twelve standard formats, bit 0 = 11 kHz mono 8-bit up to
  // bit 11 = 44 kHz stereo 16-bit (bit = rate index × 4 + 16-bit × 2 + stereo).
  uint32_t formats = 0xFFF;
  uint32_t support = kWaveSupportVolume | kWaveSupportLeftRightVolume;
};

inline constexpr uint32_t kWaveLoopForever = 0xFFFFFFFFu;

class WaveOut {
 public:
  virtual ~WaveOut() = default;
  virtual WaveOutCaps capabilities() = 0;
  // Opens the voice for `format`: PCM, 1 or 2 channels, 8 or 16 bits, any
  // rate (resampled to the device's), with consistent block alignment and
  // byte rate; false for anything else. `done` is set, from any thread,
  // when the buffer given to `play` has played its last loop.
  virtual bool open(const WaveFormat& format, WaitableEvent& done) = 0;
  // Plays `size` bytes `loops` times (kWaveLoopForever: until reset). The
  // bytes stay the caller's and must live until `reset` or `close`.
  virtual bool play(const uint8_t* data, size_t size, uint32_t loops) = 0;
  // True once the buffer has played its last loop.
  virtual bool finished() = 0;
  // Stops playback at once.
  virtual void reset() = 0;
  // Bytes played since `play`, all loops counted; nullopt when not playing.
  virtual std::optional<uint64_t> positionBytes() = 0;
  virtual void close() = 0;
};

}  // namespace vantor::platform
