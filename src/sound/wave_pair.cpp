#include "sound/wave_pair.h"

#include <algorithm>

#include "sound/wave_format.h"

namespace vantor::sound {

namespace {

// Sample `index` of a mono source of `kBytes` bytes a sample.
template <int kBytes>
int32_t sampleAt(const uint8_t* data, size_t index) {
  const uint8_t* p = data + index * kBytes;
  if constexpr (kBytes == 1) return p[0];
  else return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

template <int kBytes>
void put(uint8_t*& out, int32_t sample) {
  *out++ = static_cast<uint8_t>(sample);
  if constexpr (kBytes == 2) *out++ = static_cast<uint8_t>(static_cast<uint32_t>(sample) >> 8);
}

// The samples of two mono sources side by side (two channels) or as the
// floor of their mean (one, 8-bit and 16-bit alike); the shorter source
// goes on as silence once it has ended.
template <int kBytes, int kChannels>
void mix(std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t* out) {
  constexpr int32_t kSilence = kBytes == 1 ? 128 : 0;
  const size_t leftCount = first.size() / kBytes;
  const size_t rightCount = second.size() / kBytes;
  const size_t both = std::min(leftCount, rightCount);
  const size_t positions = std::max(leftCount, rightCount);
  auto emit = [&out](int32_t l, int32_t r) {
    if constexpr (kChannels == 2) {
      put<kBytes>(out, l);
      put<kBytes>(out, r);
    } else {
      put<kBytes>(out, (l + r) >> 1);
    }
  };
  for (size_t i = 0; i < both; ++i) emit(sampleAt<kBytes>(first.data(), i), sampleAt<kBytes>(second.data(), i));
  for (size_t i = both; i < positions; ++i) {
    emit(i < leftCount ? sampleAt<kBytes>(first.data(), i) : kSilence,
         i < rightCount ? sampleAt<kBytes>(second.data(), i) : kSilence);
  }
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

  uint8_t* out = wave.data() + kWaveHeaderSize;
  // One loop for each form, the choices made once.
  if (bytesPerSample == 1) {
    if (channels == 2) mix<1, 2>(a->samples, b->samples, out);
    else mix<1, 1>(a->samples, b->samples, out);
  } else {
    if (channels == 2) mix<2, 2>(a->samples, b->samples, out);
    else mix<2, 1>(a->samples, b->samples, out);
  }
  return wave;
}

}  // namespace vantor::sound
