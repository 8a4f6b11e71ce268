// Wave parsing and pair building from arbitrary bytes: the data as a wave
// of its own, and its two halves built into a pair on stereo and mono
// devices (each half also behind a valid mono header, so that the builder
// itself gets exercised and not only the parser's refusals).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/wave_format.h"
#include "sound/wave_pair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor::sound;
  std::span<const uint8_t> bytes(data, size);
  if (auto wave = parseWave(bytes)) {
    volatile uint8_t sink = 0;
    for (uint8_t b : wave->samples) sink = sink ^ b;
  }
  const size_t half = size / 2;
  auto first = bytes.first(half);
  auto second = bytes.subspan(half);
  const uint16_t bits = size > 0 && (data[0] & 1) ? 16 : 8;
  const WaveFormat format{kWaveFormatPcm, 1, 22050, 22050u * bits / 8, static_cast<uint16_t>(bits / 8), bits};
  auto firstWave = writeWave(format, first);
  auto secondWave = writeWave(format, second);
  for (int channels : {1, 2}) {
    buildWavePair(first, second, channels);
    buildWavePair(firstWave, secondWave, channels);
    buildWavePair(firstWave, second, channels);
  }
  return 0;
}
