/*
 * Plays one ripped track at a time, with a decoding thread and the audio line meeting in a ring of
 * stereo frames. play() opens the file, sets up the stream, attaches the line and starts feed(),
 * which decodes ahead while render() drains and resamples. Each side advances its own counter and
 * reads the other's to see how far it got. Once the file has ended and the ring is empty, feed()
 * reports the serial and returns, but the stream and line stay until stop().
 */
#include "platform/track_cd.h"

#include <algorithm>
#include <cstdio>

#include "platform/sndfile_library.h"
#include "platform/track_files.h"

namespace vantor::platform {

namespace {

constexpr int kFramesPerSecond = 75;  // CD frames
constexpr sf_count_t kChunkFrames = 4096;

}  // namespace

// One track being decoded: the file, and a single-producer single-consumer
// ring of stereo frames at the file's rate (the feeder writes, the audio
// thread reads).
struct TrackCd::Stream {
  const SndfileLibrary* sndfile = nullptr;
  SNDFILE* file = nullptr;
  SF_INFO info{};
  std::vector<float> ring;  // stereo frames
  size_t capacity = 0;      // in frames
  // Both counters run on past the capacity and only the ring index is taken modulo it, so written
  // - read is the fill level and equal counters mean empty.
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> read{0};
  std::atomic<bool> ended{false};
  std::atomic<uint64_t> played{0};
  // Audio thread: the two frames interpolated between, and the position
  // between them (32.32 fixed point).
  float current[2] = {0, 0};
  float next[2] = {0, 0};
  // Starting at 2.0 makes the first render() load two frames, leaving frame 0 in `current`, frame
  // 1 in `next` and a fraction of 0.
  uint64_t fraction = 2ull << 32;

  ~Stream() {
    if (file != nullptr) sndfile->close(file);
  }
};

TrackCd::TrackCd(Files& files, AudioOutput& output, Sync& sync, std::function<void(uint32_t)> notify,
                 std::string directory)
    : files_(files), output_(output), sync_(sync), notify_(std::move(notify)), directory_(std::move(directory)) {}

TrackCd::~TrackCd() { close(); }

bool TrackCd::open() {
  if (open_) return false;
  tracks_ = findTrackFiles(files_, directory_.empty() ? files_.currentDirectory() : directory_);
  if (tracks_.empty()) return false;
  // The highest track number, not the number of files: tracks 2 and 5 give 5, and play(3) then
  // returns 0.
  trackCount_ = tracks_.rbegin()->first;
  open_ = true;
  return true;
}

void TrackCd::close() {
  stop();
  open_ = false;
  tracks_.clear();
  trackCount_ = 0;
}

uint32_t TrackCd::play(int track) {
  stop();
  if (!open_) return 0;
  auto found = tracks_.find(track);
  if (found == tracks_.end()) return 0;
  std::string error;
  const SndfileLibrary* sndfile = sndfileLibrary(error);
  if (sndfile == nullptr) {
    if (!loadErrorReported_) std::fprintf(stderr, "vantor36: CD tracks cannot be played: %s\n", error.c_str());
    loadErrorReported_ = true;
    return 0;
  }
  auto stream = std::make_unique<Stream>();
  stream->sndfile = sndfile;
  stream->file = sndfile->open(found->second.c_str(), SFM_READ, &stream->info);
  if (stream->file == nullptr || stream->info.samplerate <= 0 || stream->info.channels <= 0) return 0;

  serial_ = ++nextSerial_;
  // 0 means no track is playing, so it is skipped when the counter wraps.
  if (serial_ == 0) serial_ = ++nextSerial_;
  track_ = track;
  cancel_ = sync_.createEvent(true, false);
  const uint32_t serial = serial_;
  stream->capacity = static_cast<size_t>(stream->info.samplerate);  // one second ahead
  stream->ring.assign(stream->capacity * 2, 0.0f);
  // Set before the attach, since render() reads stream_.
  stream_ = std::move(stream);
  Stream* s = stream_.get();
  output_.attach(AudioLine::Cd, this);
  thread_ = sync_.startThread([this, s, serial] { feed(*s, serial); });
  return serial;
}

void TrackCd::feed(Stream& s, uint32_t serial) {
  const int channels = s.info.channels;
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
  bool atEnd = false;
  for (;;) {
    const uint64_t used = s.written.load() - s.read.load();
    const uint64_t space = s.capacity - used;
    if (!atEnd && space >= static_cast<uint64_t>(kChunkFrames)) {
      const sf_count_t got = s.sndfile->readFloatFrames(s.file, chunk.data(), kChunkFrames);
      uint64_t w = s.written.load();
      for (sf_count_t i = 0; i < got; ++i, ++w) {
        const float* in = &chunk[static_cast<size_t>(i) * static_cast<size_t>(channels)];
        float* out = &s.ring[(w % s.capacity) * 2];
        out[0] = in[0];
        out[1] = channels > 1 ? in[1] : in[0];
      }
      // Stored after the samples are in the ring, so render() never reads an unfilled frame.
      s.written.store(w);
      if (got < kChunkFrames) atEnd = true;
      continue;
    }
    if (atEnd && s.read.load() == s.written.load()) {
      s.ended = true;
      // Called on the feeder thread, so it must not call stop() or play(), which would join this
      // thread from itself.
      notify_(serial);
      return;
    }
    // A set event ends the feeder without a notice.
    if (cancel_->wait(10)) return;
  }
}

void TrackCd::render(float* out, int frames, int rate) {
  Stream* s = stream_.get();
  if (s == nullptr || rate <= 0) return;
  const uint64_t step = (static_cast<uint64_t>(s->info.samplerate) << 32) / static_cast<uint64_t>(rate);
  uint64_t r = s->read.load();
  const uint64_t w = s->written.load();
  uint64_t played = s->played.load();
  for (int i = 0; i < frames; ++i) {
    while (s->fraction >= 1ull << 32) {
      // The fraction stays at 1.0 or more, so the next call resumes by loading the missing frame.
      // Output is added to `out`, so the remaining samples keep what they held.
      if (r == w) {  // the feeder is behind, or the track is over: silence
        s->read.store(r);
        s->played.store(played);
        return;
      }
      const float* frame = &s->ring[(r % s->capacity) * 2];
      s->current[0] = s->next[0];
      s->current[1] = s->next[1];
      s->next[0] = frame[0];
      s->next[1] = frame[1];
      ++r;
      ++played;
      s->fraction -= 1ull << 32;
    }
    const float t = static_cast<float>(s->fraction & 0xFFFFFFFFu) / 4294967296.0f;
    out[2 * i] += s->current[0] + (s->next[0] - s->current[0]) * t;
    out[2 * i + 1] += s->current[1] + (s->next[1] - s->current[1]) * t;
    s->fraction += step;
  }
  s->read.store(r);
  s->played.store(played);
}

bool TrackCd::stop() {
  if (!thread_) return false;
  // The feeder must end before the stream and event it uses are freed, and the line is detached
  // before stream_ goes.
  cancel_->set();
  thread_->join();
  thread_.reset();
  output_.attach(AudioLine::Cd, nullptr);
  stream_.reset();
  cancel_.reset();
  serial_ = 0;
  track_ = 0;
  return true;
}

std::optional<uint32_t> TrackCd::position() {
  if (!stream_) return std::nullopt;
  const uint64_t rate = static_cast<uint64_t>(stream_->info.samplerate);
  const uint64_t frames = stream_->played.load();
  // At 44100 Hz, 2875320 frames played give 4890 CD frames, which is 1:05 and frame 15; for track
  // 2 the result is 0x0F050102.
  const uint64_t cdFrames = frames * kFramesPerSecond / rate;
  const uint32_t minutes = static_cast<uint32_t>(std::min<uint64_t>(cdFrames / (60 * kFramesPerSecond), 255));
  const uint32_t seconds = static_cast<uint32_t>(cdFrames / kFramesPerSecond % 60);
  const uint32_t frame = static_cast<uint32_t>(cdFrames % kFramesPerSecond);
  return static_cast<uint32_t>(track_) | minutes << 8 | seconds << 16 | frame << 24;
}

}  // namespace vantor::platform
