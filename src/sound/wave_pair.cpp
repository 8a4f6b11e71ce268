#include "sound/wave_pair.h"

#include <algorithm>

#include "sound/wave_format.h"

namespace vantor::sound {

namespace {

// Samples of one mono source, silence once it has ended.
class MonoSamples {
 public:
  MonoSamples(std::span<const uint8_t> data, int bytesPerSample)
      : data_(data), bytesPerSample_(bytesPerSample), count_(data.size() / static_cast<size_t>(bytesPerSample)) {}

  size_t count() const { return count_; }

  int32_t at(size_t index) const {
    if (index >= count_) return bytesPerSample_ == 1 ? 128 : 0;
    const uint8_t* p = data_.data() + index * static_cast<size_t>(bytesPerSample_);
    if (bytesPerSample_ == 1) return p[0];
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  }

 private:
  std::span<const uint8_t> data_;
  int bytesPerSample_;
  size_t count_;
};

void put(uint8_t*& out, int32_t sample, int bytesPerSample) {
  *out++ = static_cast<uint8_t>(sample);
  if (bytesPerSample == 2) *out++ = static_cast<uint8_t>(static_cast<uint32_t>(sample) >> 8);
}

}  // namespace

std::optional<std::vector<uint8_t>> buildWavePair(std::span<const uint8_t> first, std::span<const uint8_t> second,
                                                  int channels) {
  auto a = parseWave(first);
  auto b = parseWave(second);
  if (!a || !b) return std::nullopt;
  const WaveFormat& fa = a->format;
  if (fa.channels != 1 || b->format.channels != 1) return std::nullopt;
  if (fa.bitsPerSample != b->format.bitsPerSample || (fa.bitsPerSample != 8 && fa.bitsPerSample != 16))
    return std::nullopt;
  if (channels != 1 && channels != 2) return std::nullopt;

  const int bytesPerSample = fa.bitsPerSample / 8;
  const size_t longest = std::max(a->samples.size(), b->samples.size());
  const uint64_t dataSize = static_cast<uint64_t>(longest) * static_cast<uint64_t>(channels);
  if (dataSize > 0xFFFFFFFFu - 36) return std::nullopt;

  WaveFormat format = fa;
  format.channels = static_cast<uint16_t>(channels);
  format.averageBytesPerSecond = fa.averageBytesPerSecond * static_cast<uint32_t>(channels);
  format.blockAlign = static_cast<uint16_t>(fa.blockAlign * channels);
  // Zero-filled: a 16-bit source of odd length leaves its last byte silent.
  std::vector<uint8_t> wave(kWaveHeaderSize + static_cast<size_t>(dataSize));
  writeWaveHeader(format, static_cast<uint32_t>(dataSize), wave.data());

  MonoSamples left(a->samples, bytesPerSample);
  MonoSamples right(b->samples, bytesPerSample);
  const size_t positions = std::max(left.count(), right.count());
  uint8_t* out = wave.data() + kWaveHeaderSize;
  for (size_t i = 0; i < positions; ++i) {
    const int32_t l = left.at(i);
    const int32_t r = right.at(i);
    if (channels == 2) {
      put(out, l, bytesPerSample);
      put(out, r, bytesPerSample);
    } else {
      put(out, (l + r) >> 1, bytesPerSample);  // floor of the mean, 8-bit and 16-bit alike
    }
  }
  return wave;
}

}  // namespace vantor::sound
