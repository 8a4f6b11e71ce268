/*
 * Plays one sample buffer, looped a set number of times or forever, into the audio output's mix.
 * The order of use is open, play, reset, close; playing_ stays true after the sound has ended, so
 * play is refused until reset. Once attached, the voice is advanced by render on the audio thread,
 * which reports back through finished_, playedFrames_ and the done event. The sample data isn't
 * copied, so it must stay valid until reset detaches the voice.
 */
#include "platform/mixer_wave_out.h"

#include <algorithm>
#include <limits>

namespace vantor::platform {

namespace {

constexpr uint32_t kHighestRate = 384000;

uint64_t saturatingMultiply(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

}  // namespace

MixerWaveOut::~MixerWaveOut() { close(); }

bool MixerWaveOut::playable(const WaveFormat& f) {
  if (f.formatTag != kWaveFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.samplesPerSecond == 0 || f.samplesPerSecond > kHighestRate) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  return f.averageBytesPerSecond == f.samplesPerSecond * f.blockAlign;
}

bool MixerWaveOut::open(const WaveFormat& format, WaitableEvent& done) {
  if (open_ || !playable(format)) return false;
  format_ = format;
  done_ = &done;
  open_ = true;
  return true;
}

uint64_t MixerWaveOut::totalFrames() const {
  if (loops_ == kWaveLoopForever) return std::numeric_limits<uint64_t>::max();
  return saturatingMultiply(framesPerLoop_, loops_);
}

bool MixerWaveOut::play(const uint8_t* data, size_t size, uint32_t loops) {
  if (!open_ || playing_ || loops == 0) return false;
  data_ = data;
  framesPerLoop_ = size / format_.blockAlign;
  loops_ = loops;
  loopPosition_ = 0;
  loopsDone_ = 0;
  playedFrames_ = 0;
  finished_ = false;
  playing_ = true;
  // With no whole frame to read, the voice is not attached and ends at once.
  if (framesPerLoop_ == 0) {
    finish();
    return true;
  }
  // Attached last: render may run from here on and needs the state above in place.
  output_.attach(AudioLine::Wave, this);
  return true;
}

void MixerWaveOut::finish() {
  // The flag goes before the event, so a thread woken by done_ finds finished() true.
  finished_ = true;
  if (done_ != nullptr) done_->set();
}

void MixerWaveOut::reset() {
  if (!playing_) return;
  output_.attach(AudioLine::Wave, nullptr);
  playing_ = false;
}

std::optional<uint64_t> MixerWaveOut::positionBytes() {
  if (!playing_) return std::nullopt;
  return saturatingMultiply(playedFrames_.load(), format_.blockAlign);
}

void MixerWaveOut::close() {
  reset();
  open_ = false;
  done_ = nullptr;
  data_ = nullptr;
}

float MixerWaveOut::sample(uint64_t frame, int channel) const {
  const uint8_t* p = data_ + frame * format_.blockAlign;
  if (format_.channels == 2) p += channel * (format_.bitsPerSample / 8);
  // 8-bit samples are unsigned around 128, so 0 gives -1.0 and 128 gives silence.
  if (format_.bitsPerSample == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8))) / 32768.0f;
}

void MixerWaveOut::render(float* out, int frames, int rate) {
  if (finished_.load() || rate <= 0) return;
  // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz device gives
  // 0x80000000, half a frame.
  const uint64_t step = (static_cast<uint64_t>(format_.samplesPerSecond) << 32) / static_cast<uint64_t>(rate);
  const uint64_t loopEnd = framesPerLoop_ << 32;
  const bool forever = loops_ == kWaveLoopForever;
  for (int i = 0; i < frames; ++i) {
    const uint64_t frame = loopPosition_ >> 32;
    const float t = static_cast<float>(loopPosition_ & 0xFFFFFFFFu) / 4294967296.0f;
    // The frame after the last one is the loop's first when another loop follows.
    const bool lastLoop = !forever && loopsDone_ + 1 >= loops_;
    const uint64_t next = frame + 1 < framesPerLoop_ ? frame + 1 : (lastLoop ? frame : 0);
    for (int channel = 0; channel < 2; ++channel) {
      const float a = sample(frame, channel);
      const float b = sample(next, channel);
      out[2 * i + channel] += a + (b - a) * t;
    }
    loopPosition_ += step;
    // One step can pass several short loops: a 1-frame loop with a step of 4 frames ends four
    // times. Subtracting keeps the fraction, so the timing doesn't slip at the seam.
    while (loopPosition_ >= loopEnd) {
      loopPosition_ -= loopEnd;
      ++loopsDone_;
      if (!forever && loopsDone_ >= loops_) {
        playedFrames_ = totalFrames();
        finish();
        return;
      }
    }
  }
  playedFrames_ = saturatingMultiply(loopsDone_, framesPerLoop_) + (loopPosition_ >> 32);
}

}  // namespace vantor::platform
