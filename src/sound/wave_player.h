// The wave player: one wave at a time from the wave set, played by a
// worker thread of its own through the platform's wave out, looped by the
// device, with position queries answered by the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "platform/sync.h"
#include "platform/wave_out.h"

namespace vantor::sound {

class WavePlayer {
 public:
  WavePlayer(platform::WaveOut& out, platform::Sync& sync, archive::CachedArchiveSet& waves);
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Opens the wave set and reads the wave out's capabilities.
  bool openWave(const archive::VolumeNameTable& names, int32_t limit);
  // Loop count −1 plays until stopped, n ≥ 1 plays n times. True when the
  // worker started (also for an entry that is no wave: the worker then
  // ends at once).
  bool playWave(int32_t entry, int32_t loops);
  bool playWavePair(int32_t first, int32_t second, int32_t loops);
  void stopWave();
  // Milliseconds played, all loops counted; −1 when no worker answers (none
  // started, or the sound has ended by itself).
  int64_t wavePosition();
  // Channels in the low bits' place: the device's channel count; its
  // volume support bits (volume, separate left and right) as 0 to 3.
  uint16_t deviceChannels() const { return caps_.channels; }
  uint16_t deviceVolumeSupport() const { return static_cast<uint16_t>(caps_.support >> 2 & 3); }
  // Channels 1 or 2, rate 11, 22 or 44 (kHz), bits 8 or 16; false for any
  // other argument, without asking the device.
  bool waveFormatSupported(int channels, int rateKhz, int bits) const;

 private:
  struct Worker;
  bool startWorker(std::vector<uint8_t> wave, int32_t loops);
  void stopWorker();

  platform::WaveOut& out_;
  platform::Sync& sync_;
  archive::CachedArchiveSet& waves_;
  platform::WaveOutCaps caps_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vantor::sound
