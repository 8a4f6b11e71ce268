/*
 * Reads and writes little-endian RIFF WAVE data in one fixed chunk order. The reader steps from
 * the format chunk over an optional fact chunk to the data chunk, and returns a view, so the
 * parsed bytes must outlive the result. The writer fills the header through helpers that each
 * advance the same output pointer, so the order of the calls is the layout.
 */
#include "sound/wave_format.h"

#include <algorithm>
#include <cstring>

#include "archive/little_endian.h"

namespace vantor::sound {

namespace {

using archive::readU32;

uint16_t readU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

bool tagAt(std::span<const uint8_t> bytes, uint64_t offset, const char* tag) {
  // The bounds test comes first, so a tag past the end counts as absent and is not read.
  return offset + 4 <= bytes.size() && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

void putU16(uint8_t*& out, uint16_t value) {
  *out++ = static_cast<uint8_t>(value);
  *out++ = static_cast<uint8_t>(value >> 8);
}

void putU32(uint8_t*& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<uint8_t>(value >> shift);
}

void putTag(uint8_t*& out, const char* tag) {
  std::memcpy(out, tag, 4);
  out += 4;
}

}  // namespace

std::optional<WaveData> parseWave(std::span<const uint8_t> bytes) {
  // 36 bytes are the 12 of the RIFF header, the 8 of the chunk header and the 16 of format fields
  // read below.
  if (bytes.size() < 36 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE") || !tagAt(bytes, 12, "fmt "))
    return std::nullopt;
  const uint8_t* fmt = bytes.data() + 20;
  WaveData wave;
  wave.format.formatTag = readU16(fmt);
  wave.format.channels = readU16(fmt + 2);
  wave.format.samplesPerSecond = readU32(fmt + 4);
  wave.format.averageBytesPerSecond = readU32(fmt + 8);
  wave.format.blockAlign = readU16(fmt + 12);
  wave.format.bitsPerSample = readU16(fmt + 14);

  // 64-bit offsets: chunk sizes near 4 GiB cannot wrap around.
  uint64_t offset = 20 + static_cast<uint64_t>(readU32(bytes.data() + 16));
  if (tagAt(bytes, offset, "fact")) {
    if (offset + 8 > bytes.size()) return std::nullopt;
    // With a 16-byte format chunk and a 4-byte fact body, the offset goes from 36 to 48.
    offset += 8 + static_cast<uint64_t>(readU32(bytes.data() + offset + 4));
  }
  if (!tagAt(bytes, offset, "data") || offset + 8 > bytes.size()) return std::nullopt;
  const uint64_t declared = readU32(bytes.data() + offset + 4);
  const uint64_t start = offset + 8;
  // The check above keeps start within the buffer, so the subtraction cannot wrap. A claim of 1000
  // bytes starting at 44 of 544 gives 500.
  const uint64_t size = std::min<uint64_t>(declared, bytes.size() - start);
  wave.samples = bytes.subspan(static_cast<size_t>(start), static_cast<size_t>(size));
  return wave;
}

void writeWaveHeader(const WaveFormat& format, uint32_t dataSize, uint8_t* header) {
  uint8_t* out = header;
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 − 8 = 36.
  putU32(out, dataSize + 36);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16);
  putU16(out, format.formatTag);
  putU16(out, format.channels);
  putU32(out, format.samplesPerSecond);
  putU32(out, format.averageBytesPerSecond);
  putU16(out, format.blockAlign);
  putU16(out, format.bitsPerSample);
  putTag(out, "data");
  putU32(out, dataSize);
}

std::vector<uint8_t> writeWave(const WaveFormat& format, std::span<const uint8_t> samples) {
  std::vector<uint8_t> bytes(kWaveHeaderSize + samples.size());
  writeWaveHeader(format, static_cast<uint32_t>(samples.size()), bytes.data());
  std::copy(samples.begin(), samples.end(), bytes.begin() + kWaveHeaderSize);
  return bytes;
}

}  // namespace vantor::sound
