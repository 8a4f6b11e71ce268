// The CD audio device: a disc of numbered tracks, one track played at a
// time, with a notification through the event pump when it reaches its
// end. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace vantor::platform {

class CdAudio {
 public:
  virtual ~CdAudio() = default;
  // Looks for the disc; false when there is none (or already open).
  virtual bool open() = 0;
  virtual void close() = 0;
  // Number of tracks (the highest track number on the disc).
  virtual int trackCount() = 0;
  // Plays track `track` (1-based) from its start to its end, ending what
  // played before. At the end, an EventType::CdNotify event whose `code` is
  // the serial returned here comes through the event pump. 0 on failure.
  virtual uint32_t play(int track) = 0;
  // The serial of the play in progress (0 when none): a notification of
  // any other serial is stale.
  virtual uint32_t playSerial() = 0;
  virtual bool stop() = 0;
  // Track in the low byte, then minutes, seconds and frames (75 a second)
  // within the track; nullopt when not playing.
  virtual std::optional<uint32_t> position() = 0;
};

}  // namespace vantor::platform
