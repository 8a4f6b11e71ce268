/*
 * Opens the disc, starts and stops tracks, and replays a track when the device reports its end.
 * The open and playing flags gate the calls, and the remaining count, set at play time, is spent
 * one by one as end reports arrive.
 */
#include "sound/cd_player.h"

namespace vantor::sound {

bool CdPlayer::openCd() {
  if (open_) return false;
  if (!device_.open()) return false;
  tracks_ = device_.trackCount();
  open_ = true;
  return true;
}

void CdPlayer::closeCd() {
  if (!open_) return;
  // Must come before open_ is cleared, since stopCd does nothing on a closed player.
  stopCd();
  device_.close();
  open_ = false;
  playing_ = false;
  tracks_ = -1;
  currentTrack_ = -1;
}

bool CdPlayer::startCurrentTrack() { return device_.play(currentTrack_) != 0; }

bool CdPlayer::playCdTrack(int32_t track, int32_t repeats) {
  if (!open_ || track < 0 || track > tracks_ || (repeats < 1 && repeats != kRepeatForever)) return false;
  if (playing_ && track == currentTrack_) return true;
  if (device_.play(track) == 0) {
    // The device stopped what played before it tried.
    playing_ = false;
    currentTrack_ = -1;
    return false;
  }
  currentTrack_ = track;
  remaining_ = repeats;
  playing_ = true;
  return true;
}

bool CdPlayer::stopCd() {
  if (!open_ || !playing_) return false;
  device_.stop();
  playing_ = false;
  currentTrack_ = -1;
  return true;
}

int64_t CdPlayer::cdPosition() {
  if (!open_) return -1;
  auto position = device_.position();
  if (!position) return -1;
  return *position;
}

void CdPlayer::onPlayEnded(uint32_t serial) {
  // A report whose serial is not the device's current one is dropped, so it cannot use up a
  // repeat.
  if (!open_ || !playing_ || serial == 0 || serial != device_.playSerial()) return;
  if (remaining_ != kRepeatForever) {
    // The count includes the play that just ended: with 2, the first end leaves 1 and restarts,
    // the second stops.
    if (remaining_ == 1) {
      device_.stop();
      playing_ = false;
      currentTrack_ = -1;
      return;
    }
    --remaining_;
  }
  if (!startCurrentTrack()) {
    playing_ = false;
    currentTrack_ = -1;
  }
}

}  // namespace vantor::sound
