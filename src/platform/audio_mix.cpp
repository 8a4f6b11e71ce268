/*
 * Mixes the lines in chunks: each source renders into the shared scratch buffer, which is then
 * added to the output at line gain times main gain. Gains are atomics read chunk by chunk, so
 * other threads can set them without the lock that guards the sources.
 */
#include "platform/audio_mix.h"

#include <algorithm>

namespace vantor::platform {

// Room for one full stereo chunk, 2048 samples, so that mixing itself allocates nothing.
LineMix::LineMix() : scratch_(static_cast<size_t>(kChunkFrames) * 2) {}

void LineMix::setSource(AudioLine line, AudioSource* source) { sources_[static_cast<size_t>(line)] = source; }

bool LineMix::anySource() const {
  return std::any_of(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s != nullptr; });
}

void LineMix::setLineGain(AudioLine line, float gain, bool muted) {
  Gain& g = lineGains_[static_cast<size_t>(line)];
  g.value.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
  g.muted.store(muted, std::memory_order_relaxed);
}

void LineMix::setMainGain(float gain, bool muted) {
  mainGain_.value.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
  mainGain_.muted.store(muted, std::memory_order_relaxed);
}

float LineMix::Gain::effective() const {
  return muted.load(std::memory_order_relaxed) ? 0.0f : value.load(std::memory_order_relaxed);
}

void LineMix::mix(float* out, int frames, int rate) {
  while (frames > 0) {
    // 2500 frames are mixed as 1024, 1024 and 452.
    const int n = std::min(frames, kChunkFrames);
    mixChunk(out, n, rate);
    out += static_cast<size_t>(n) * 2;
    frames -= n;
  }
}

void LineMix::mixChunk(float* out, int frames, int rate) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  std::fill(out, out + samples, 0.0f);
  // Read once, so that the lines of a chunk share one main gain.
  const float main = mainGain_.effective();
  for (size_t line = 0; line < sources_.size(); ++line) {
    AudioSource* source = sources_[line];
    if (source == nullptr) continue;
    // A muted line is still rendered: its position moves on as it would be heard.
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
    source->render(scratch_.data(), frames, rate);
    const float gain = lineGains_[line].effective() * main;
    if (gain == 0.0f) continue;
    for (size_t i = 0; i < samples; ++i) out[i] += scratch_[i] * gain;
  }
  // Clipped only after summing: two lines at 0.8 reach 1.6 and come out as 1.
  for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace vantor::platform
