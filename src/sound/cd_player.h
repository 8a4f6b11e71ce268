// The CD player: plays a track of the disc a number of times or forever.
// Repeats are counted on the main thread, where the device's
// notifications arrive through the event pump.
#pragma once

#include <cstdint>

#include "platform/cd_audio.h"

namespace vantor::sound {

inline constexpr int32_t kRepeatForever = -1;

class CdPlayer {
 public:
  explicit CdPlayer(platform::CdAudio& device) : device_(device) {}
  ~CdPlayer() { closeCd(); }
  CdPlayer(const CdPlayer&) = delete;
  CdPlayer& operator=(const CdPlayer&) = delete;

  // True when the device opened and its track count is known; false when
  // already open or there is no disc.
  bool openCd();
  void closeCd();
  // Track 1-based; repeats −1 (forever) or ≥ 1. True when playing, also when
  // that track already plays (its repeat count then stays as it was).
  bool playCdTrack(int32_t track, int32_t repeats);
  // True when a playing CD was stopped.
  bool stopCd();
  // Track in the low byte, then minutes, seconds, frames; −1 when the
  // device cannot tell (closed, or nothing plays).
  int64_t cdPosition();
  // The device reports that the play with `serial` reached its end.
  void onPlayEnded(uint32_t serial);

  bool isOpen() const { return open_; }
  bool isPlaying() const { return playing_; }
  int32_t trackCount() const { return tracks_; }
  int32_t currentTrack() const { return currentTrack_; }
  int32_t remainingPlays() const { return remaining_; }

 private:
  bool startCurrentTrack();

  platform::CdAudio& device_;
  bool open_ = false;
  bool playing_ = false;
  int32_t tracks_ = -1;
  int32_t currentTrack_ = -1;
  int32_t remaining_ = kRepeatForever;
};

}  // namespace vantor::sound
