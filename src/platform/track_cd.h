// The CD device on ripped track files: the track is decoded by libsndfile
// on a feeder thread into a ring that the CD line of the audio output
// drains, resampled to the device rate (the output pulls it in engine time
// when there is no device). The feeder reports the end of the track, once
// the line has drained the ring, through `notify` (which posts the
// CdNotify event).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/cd_audio.h"
#include "platform/files.h"
#include "platform/sync.h"

namespace vantor::platform {

class TrackCd final : public CdAudio, private AudioSource {
 public:
  // The disc is looked for in `directory` (empty: the current directory,
  // which is the game directory once the engine runs).
  TrackCd(Files& files, AudioOutput& output, Sync& sync, std::function<void(uint32_t)> notify,
          std::string directory = {});
  ~TrackCd() override;

  bool open() override;
  void close() override;
  int trackCount() override { return trackCount_; }
  uint32_t play(int track) override;
  uint32_t playSerial() override { return serial_; }
  bool stop() override;
  std::optional<uint32_t> position() override;

 private:
  struct Stream;
  void render(float* out, int frames, int rate) override;
  void feed(Stream& stream, uint32_t serial);

  Files& files_;
  AudioOutput& output_;
  Sync& sync_;
  std::function<void(uint32_t)> notify_;
  std::string directory_;

  bool open_ = false;
  bool loadErrorReported_ = false;  // the library that cannot be loaded is named once
  std::map<int, std::string> tracks_;
  int trackCount_ = 0;
  uint32_t nextSerial_ = 0;
  uint32_t serial_ = 0;
  int track_ = 0;

  std::unique_ptr<Stream> stream_;
  std::unique_ptr<WaitableEvent> cancel_;
  std::unique_ptr<Thread> thread_;
};

}  // namespace vantor::platform
