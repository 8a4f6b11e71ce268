/*
 * Checks the wave writer and reader against each other, against RIFF byte strings assembled by
 * hand, and against real files. The helpers build a layout in order: RIFF header and format chunk
 * first, then tagged chunks appended one after another. The parameterised test feeds each layout
 * to parseWave whole and then cut at every shorter length. The shared-file test reads files from
 * disk and compares format, data size and MD5 of the samples, and is skipped when the files are
 * absent.
 */
#include "sound/wave_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/md5.h"

namespace vantor::sound {
namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

void append(std::vector<uint8_t>& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// Writes the least significant byte first, the order RIFF uses for its numbers: 300 (0x12C)
// becomes 2C 01 00 00.
void appendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// "RIFF" size "WAVE" "fmt " with a format chunk of `fmtSize` bytes (PCM mono
// 8-bit 11025 Hz, padded with zeros), ready for the next chunk.
std::vector<uint8_t> riffWithFormat(uint32_t fmtSize) {
  std::vector<uint8_t> bytes = bytesOf("RIFF");
  // The RIFF size stays zero whatever is appended later, so these layouts can be accepted only by
  // a reader that takes no bounds from it.
  appendU32(bytes, 0);
  append(bytes, "WAVEfmt ");
  appendU32(bytes, fmtSize);
  // Little-endian pairs: 0x11, 0x2B is 0x2B11 = 11025. It stands twice because with one byte per
  // frame the byte rate equals the sample rate.
  const uint8_t fields[16] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};
  bytes.insert(bytes.end(), fields, fields + 16);
  // 20 is the 12-byte RIFF header plus the 8-byte chunk header. A fmtSize of 18 gives 38 bytes,
  // the last two zero; a value under 16 would cut into the fields just inserted.
  bytes.resize(20 + fmtSize, 0);
  return bytes;
}

// Adds no pad byte after an odd-sized body, so callers pass even sizes when another chunk is to
// follow.
void appendChunk(std::vector<uint8_t>& bytes, std::string_view tag, const std::vector<uint8_t>& body) {
  append(bytes, tag);
  appendU32(bytes, static_cast<uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
}

TEST(WaveFormat, WriterAndReaderAgree) {
  // The derived fields must fit the others: 2 channels of 16 bits make a block of 4 bytes, and
  // 44100 * 4 = 176400 bytes per second.
  WaveFormat format{kWaveFormatPcm, 2, 44100, 176400, 4, 16};
  std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> wave = writeWave(format, samples);
  // 44 bytes of headers (12 RIFF, 24 format chunk, 8 data chunk header) plus the 8 sample bytes.
  ASSERT_EQ(wave.size(), 52u);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  EXPECT_EQ(wave[4], 44);  // data size + 36
  auto parsed = parseWave(wave);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->format, format);
  EXPECT_EQ(std::vector<uint8_t>(parsed->samples.begin(), parsed->samples.end()), samples);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. dataSize is compared only for accepted layouts; refused ones carry 0.
struct LayoutCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool accepted;
  size_t dataSize;
};

// Each size counts the chunk's body alone, without its 8 header bytes. With fmtSize 16, a "data"
// chunk of 10 therefore gives 36 + 8 + 10 = 54 bytes.
std::vector<uint8_t> layout(uint32_t fmtSize, std::initializer_list<std::pair<std::string_view, size_t>> chunks) {
  std::vector<uint8_t> bytes = riffWithFormat(fmtSize);
  for (auto& [tag, size] : chunks) appendChunk(bytes, tag, std::vector<uint8_t>(size, 0x80));
  return bytes;
}

class WaveLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WaveLayout, AcceptsOnlyFormatFactData) {
  const LayoutCase& c = GetParam();
  auto parsed = parseWave(c.bytes);
  ASSERT_EQ(parsed.has_value(), c.accepted);
  if (parsed) {
    EXPECT_EQ(parsed->samples.size(), c.dataSize);
  }
  // Every prefix parses or refuses without reading past its end.
  for (size_t size = 0; size < c.bytes.size(); ++size) parseWave(std::span(c.bytes.data(), size));
}

// The header still announces 100 data bytes but only 60 are left. The case expects acceptance with
// 60, so the reader must clip the data to what is there instead of refusing it.
std::vector<uint8_t> truncatedData() {
  std::vector<uint8_t> bytes = layout(16, {{"data", 100}});
  bytes.resize(bytes.size() - 40);
  return bytes;
}

// Puts the data chunk at offset 12, where the reader must find the format chunk.
std::vector<uint8_t> withoutFormat() {
  std::vector<uint8_t> bytes = bytesOf("RIFF");
  appendU32(bytes, 0);
  append(bytes, "WAVE");
  appendChunk(bytes, "data", std::vector<uint8_t>(40, 0));
  return bytes;
}

std::vector<uint8_t> hugeFormatSize() {
  std::vector<uint8_t> bytes = layout(16, {{"data", 10}});
  // Bytes 16 to 19 are the format chunk's size field. With 0xFFFFFFFF in it, a 32-bit sum 20 +
  // size would wrap to 19 and seem to lie inside the file, so the bound has to be checked without
  // wrapping.
  bytes[16] = bytes[17] = bytes[18] = bytes[19] = 0xFF;
  return bytes;
}

std::vector<uint8_t> hugeFactSize() {
  std::vector<uint8_t> bytes = riffWithFormat(16);
  append(bytes, "fact");
  // The fact body would start at offset 44. Adding 0xFFFFFFF8 in 32 bits wraps to 36, the fact tag
  // itself, so a wrapping reader would step backwards instead of refusing.
  appendU32(bytes, 0xFFFFFFF8u);
  appendChunk(bytes, "data", std::vector<uint8_t>(8, 0));
  return bytes;
}

// Together the cases fix the accepted order: format, at most one fact chunk, then data. Another
// chunk is tolerated only after the data, and an empty data chunk is still a valid wave.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WaveLayout,
    ::testing::Values(LayoutCase{"formatData", layout(16, {{"data", 10}}), true, 10},
                      LayoutCase{"formatFactData", layout(16, {{"fact", 4}, {"data", 10}}), true, 10},
                      LayoutCase{"format18Data", layout(18, {{"data", 10}}), true, 10},
                      LayoutCase{"extraChunksAfterData", layout(16, {{"data", 10}, {"LIST", 6}}), true, 10},
                      LayoutCase{"emptyData", layout(16, {{"data", 0}}), true, 0},
                      LayoutCase{"listBeforeData", layout(16, {{"LIST", 6}, {"data", 10}}), false, 0},
                      LayoutCase{"factThenList", layout(16, {{"fact", 4}, {"LIST", 6}, {"data", 10}}), false, 0},
                      LayoutCase{"twoFacts", layout(16, {{"fact", 4}, {"fact", 4}, {"data", 10}}), false, 0},
                      LayoutCase{"noDataChunk", layout(16, {{"fact", 4}}), false, 0},
                      LayoutCase{"noFormatChunk", withoutFormat(), false, 0},
                      LayoutCase{"formatSizePastEnd", hugeFormatSize(), false, 0},
                      LayoutCase{"factSizePastEnd", hugeFactSize(), false, 0},
                      LayoutCase{"dataCutShort", truncatedData(), true, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFormat, RiffSizeAndTagsAreCheckedExactly) {
  std::vector<uint8_t> wave = layout(16, {{"data", 4}});
  wave[4] = 0xFF;  // the RIFF size is not examined
  EXPECT_TRUE(parseWave(wave));
  // Offset 8 is the first letter of "WAVE", so tags are case-sensitive. The altered size byte
  // stays in place but was accepted just before, which leaves the tag as the cause of the refusal.
  wave[8] = 'w';
  EXPECT_FALSE(parseWave(wave));
}

// The real-world files beside the checkout, with the published checksums
// of their data chunks. Non-PCM files parse: the device refuses them later.
struct SharedFile {
  const char* name;
  bool accepted;
  WaveFormat format;
  size_t dataSize;
  const char* dataMd5;
};

// Formats list tag, channels, sample rate, byte rate, block size and bits. Refused files leave the
// rest empty because the loop moves on before reading it. The row with tag 2 has zero byte rate
// and block size, which are not compared for formats other than PCM.
const SharedFile kSharedFiles[] = {
    {"alsa-Front_Center.wav", true, {1, 1, 48000, 96000, 2, 16}, 137090, "e63509859133f0e08c8e43b5a1d183bb"},
    {"soundicons-percussion-10.wav", true, {1, 1, 16000, 32000, 2, 16}, 1114, "63b6dac0a2b1d2c1fe6196426080b0f5"},
    {"dink-secret.wav", true, {1, 2, 22050, 88200, 4, 16}, 124164, "e0c7d831bbdf447844d2252cdbaecfa9"},
    {"heroes-menu03.wav", true, {1, 1, 11025, 11025, 1, 8}, 1808, "afa17fb39639a722bb0df9eaf0ecddc5"},
    {"heroes-menu02-oddsize-nopad.wav", true, {1, 1, 11025, 11025, 1, 8}, 2105, "902644c28f151576e0959b6aa4a5f97a"},
    {"lbreakout2-attach-fact.wav", true, {1, 1, 22050, 22050, 1, 8}, 610, "67d3e7452d2f3817500fe44a3002e274"},
    {"xemacs-drum-beep-fmt18-fact.wav", true, {1, 1, 8000, 8000, 1, 8}, 496, "34a7e91261280e1acdb29d8e77fb38a6"},
    {"lbreakout2-extraball-fmt18.wav", true, {1, 1, 22050, 44100, 2, 16}, 536, "cac903dc07ccfe8cadf33a300c71681f"},
    {"dink-axe-LIST-after-data.wav", true, {1, 1, 22050, 44100, 2, 16}, 11486, "28e3de81e3a182581502462312ce0eac"},
    {"crimson-select-riffsize-wrong.wav", true, {1, 1, 22050, 44100, 2, 16}, 7196,
     "1d3bd7af6c040d3dabd1af94840ee9aa"},
    {"gentle-X-mulaw.wav", true, {7, 1, 8000, 8000, 1, 8}, 4394, "67c5ac45bb3348f15fcb72d7db97fbd7"},
    {"bambam-secosmic_lo-msadpcm.wav", true, {2, 1, 11025, 0, 0, 4}, 18432, "a07e1c27c73dbaf491153761966eaf36"},
    {"dink-intro-LIST-before-data.wav", false, {}, 0, ""},
    {"dink-wscream-LIST-before-data.wav", false, {}, 0, ""},
    {"workrave-exercise-step-bext-junk-24bit.wav", false, {}, 0, ""},
};

std::filesystem::path sharedWave(const char* name) {
  return std::filesystem::path(VANTOR_SHARED_TESTDATA) / "wav" / name;
}

TEST(WaveFormat, SharedFilesParseAsPublished) {
  // One file stands for the whole set. If it exists, any other that is missing fails the test at
  // the check for empty bytes.
  if (!std::filesystem::exists(sharedWave("heroes-menu03.wav")))
    GTEST_SKIP() << "the shared WAV files are not beside the checkout (../shared/testdata/wav)";
  for (const SharedFile& file : kSharedFiles) {
    SCOPED_TRACE(file.name);
    std::ifstream in(sharedWave(file.name), std::ios::binary);
    // Stream buffer iterators take the bytes raw; formatted extraction would skip those that look
    // like white space.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    auto parsed = parseWave(bytes);
    // A failed ASSERT leaves the whole test, so later files go unchecked; the trace above names
    // the file that stopped it.
    ASSERT_EQ(parsed.has_value(), file.accepted);
    if (!parsed) continue;
    EXPECT_EQ(parsed->format.formatTag, file.format.formatTag);
    EXPECT_EQ(parsed->format.channels, file.format.channels);
    EXPECT_EQ(parsed->format.samplesPerSecond, file.format.samplesPerSecond);
    EXPECT_EQ(parsed->format.bitsPerSample, file.format.bitsPerSample);
    if (file.format.formatTag == kWaveFormatPcm) {
      EXPECT_EQ(parsed->format, file.format);
    }
    EXPECT_EQ(parsed->samples.size(), file.dataSize);
    EXPECT_EQ(testing::md5Hex(parsed->samples), file.dataMd5);
  }
}

}  // namespace
}  // namespace vantor::sound
