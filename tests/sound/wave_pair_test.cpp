/*
 * Checks how buildWavePair merges two mono waves into one. With two channels the first wave goes
 * left and the second right; with one channel each sample is the mean of both. The longer wave
 * sets the length, and the shorter is filled up with silence, which is 128 for 8-bit samples and 0
 * for 16-bit ones. Inputs are made by writeWave and results read back by parseWave, so whole wave
 * files go in and come out.
 */
#include "sound/wave_pair.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/wave_format.h"

namespace vantor::sound {
namespace {

// Derives block size and byte rate from the bits, which must be a multiple of 8: 16 bits at 22050
// give a block of 2 and 44100 bytes per second.
WaveFormat mono(uint16_t bits, uint32_t rate = 22050) {
  const uint16_t block = bits / 8;
  return {kWaveFormatPcm, 1, rate, rate * block, block, bits};
}

std::vector<uint8_t> ramp8(size_t size, uint8_t start) {
  std::vector<uint8_t> samples(size);
  // The value wraps after 255: with start 3, index 253 holds 0.
  for (size_t i = 0; i < size; ++i) samples[i] = static_cast<uint8_t>(start + i);
  return samples;
}

std::vector<uint8_t> samples16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> bytes;
  for (int16_t v : values) {
    bytes.push_back(static_cast<uint8_t>(v));
    // The high byte is taken from the unsigned value, so -7 (0xFFF9) is stored as F9 FF.
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return bytes;
}

// The index counts samples, not bytes. In a stereo result even indexes are left and odd ones
// right.
int16_t sample16(std::span<const uint8_t> data, size_t index) {
  return static_cast<int16_t>(data[2 * index] | data[2 * index + 1] << 8);
}

TEST(WavePair, StereoPutsTheFirstLeftAndPadsTheShorterWithSilence) {
  auto first = ramp8(1000, 3);
  auto second = ramp8(600, 77);
  auto wave = buildWavePair(writeWave(mono(8), first), writeWave(mono(8, 11025), second), 2);
  ASSERT_TRUE(wave);
  auto parsed = parseWave(*wave);
  ASSERT_TRUE(parsed);
  // The first wave's rate; the second's is not looked at.
  EXPECT_EQ(parsed->format, (WaveFormat{kWaveFormatPcm, 2, 22050, 44100, 2, 8}));
  // 1000 frames of two one-byte samples. The file adds 44 header bytes, and its RIFF size leaves
  // out the first 8: 2044 - 8 = 2036.
  ASSERT_EQ(parsed->samples.size(), 2000u);
  EXPECT_EQ(wave->size(), 2044u);
  EXPECT_EQ((*wave)[4] | (*wave)[5] << 8, 2036);
  for (size_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(parsed->samples[2 * i], first[i]) << i;
    EXPECT_EQ(parsed->samples[2 * i + 1], i < 600 ? second[i] : 128) << i;
  }
}

TEST(WavePair, StereoKeepsALongerSecondWaveOnTheRight) {
  auto wave = buildWavePair(writeWave(mono(16), samples16({5})), writeWave(mono(16), samples16({-7, 9})), 2);
  ASSERT_TRUE(wave);
  auto parsed = parseWave(*wave);
  // Two frames of two 16-bit samples; the left side has only one sample, so its second is silence.
  ASSERT_EQ(parsed->samples.size(), 8u);
  EXPECT_EQ(sample16(parsed->samples, 0), 5);
  EXPECT_EQ(sample16(parsed->samples, 1), -7);
  EXPECT_EQ(sample16(parsed->samples, 2), 0);
  EXPECT_EQ(sample16(parsed->samples, 3), 9);
}

TEST(WavePair, MonoTakesTheMeanWithSilenceAfterTheShorter) {
  auto first = ramp8(1000, 3);
  // Starting at 250 makes sums pass 255: at index 5 they are 8 + 255 = 263, mean 131, which needs
  // arithmetic wider than a byte.
  auto second = ramp8(600, 250);
  auto wave = buildWavePair(writeWave(mono(8), first), writeWave(mono(8), second), 1);
  ASSERT_TRUE(wave);
  auto parsed = parseWave(*wave);
  EXPECT_EQ(parsed->format, mono(8));
  ASSERT_EQ(parsed->samples.size(), 1000u);
  for (size_t i = 0; i < 1000; ++i) {
    const int other = i < 600 ? second[i] : 128;
    EXPECT_EQ(parsed->samples[i], (first[i] + other) / 2) << i;
  }
}

TEST(WavePair, Mono16BitMeanRoundsDown) {
  // 3 and 0 have the mean 1.5, expected as 1. The two extreme pairs add up to values outside 16
  // bits, yet their means must come back unchanged.
  auto wave = buildWavePair(writeWave(mono(16), samples16({-2, 3, -32768, 32767})),
                            writeWave(mono(16), samples16({0, 0, -32768, 32767})), 1);
  ASSERT_TRUE(wave);
  auto parsed = parseWave(*wave);
  ASSERT_EQ(parsed->samples.size(), 8u);
  EXPECT_EQ(sample16(parsed->samples, 0), -1);
  EXPECT_EQ(sample16(parsed->samples, 1), 1);
  EXPECT_EQ(sample16(parsed->samples, 2), -32768);
  EXPECT_EQ(sample16(parsed->samples, 3), 32767);
}

TEST(WavePair, RefusesWhatCannotBePaired) {
  auto mono8 = writeWave(mono(8), ramp8(10, 0));
  auto mono16 = writeWave(mono(16), samples16({1, 2}));
  auto stereo8 = writeWave({kWaveFormatPcm, 2, 22050, 44100, 2, 8}, ramp8(10, 0));
  auto mono24 = writeWave({kWaveFormatPcm, 1, 22050, 66150, 3, 24}, ramp8(9, 0));
  // 30 bytes end inside the format chunk, which runs to offset 36, so this wave cannot be parsed.
  std::vector<uint8_t> broken(mono8.begin(), mono8.begin() + 30);
  EXPECT_FALSE(buildWavePair(mono8, mono16, 2));
  EXPECT_FALSE(buildWavePair(stereo8, mono8, 2));
  EXPECT_FALSE(buildWavePair(mono8, stereo8, 1));
  EXPECT_FALSE(buildWavePair(mono24, mono24, 2));
  EXPECT_FALSE(buildWavePair(mono8, broken, 2));
  EXPECT_FALSE(buildWavePair(mono8, mono8, 0));
  EXPECT_FALSE(buildWavePair(mono8, mono8, 3));
  // The same input with a valid channel count is accepted, which ties the two refusals before it
  // to the counts 0 and 3.
  EXPECT_TRUE(buildWavePair(mono8, mono8, 1));
}

}  // namespace
}  // namespace vantor::sound
