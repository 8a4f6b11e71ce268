// RIFF WAVE data as the wave player takes it: "fmt " directly after
// "WAVE", an optional "fact" chunk, then "data". The reader and the writer
// of the 44-byte header live side by side.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/wave_out.h"

namespace vantor::sound {

using platform::kWaveFormatPcm;
// The six fields of the format chunk, handed to the device as they are.
using platform::WaveFormat;
inline constexpr uint32_t kWaveHeaderSize = 44;

// A parsed wave: its format and its sample data, a view into the bytes
// that were parsed.
struct WaveData {
  WaveFormat format;
  std::span<const uint8_t> samples;
};

// Nullopt for any other arrangement of chunks. The RIFF size is not looked
// at; the next chunk after "fmt " is at 20 + the format chunk's size. A data
// chunk that claims more bytes than there are gives the bytes there are.
std::optional<WaveData> parseWave(std::span<const uint8_t> bytes);

// The 44-byte header of a wave with `dataSize` bytes of samples: "RIFF",
// dataSize + 36, "WAVE", a 16-byte "fmt " chunk, "data", dataSize.
void writeWaveHeader(const WaveFormat& format, uint32_t dataSize, uint8_t* header);

// The header followed by the samples.
std::vector<uint8_t> writeWave(const WaveFormat& format, std::span<const uint8_t> samples);

}  // namespace vantor::sound
