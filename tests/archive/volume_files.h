// Writing and reading volume files for the archive tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/volume_format.h"

namespace vantor::testing {

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The volumes of `set` as bytes (index 0 is volume 1).
inline std::vector<std::vector<uint8_t>> volumeBytes(const archive::VolumeSet& set) {
  std::vector<std::vector<uint8_t>> volumes;
  std::string error;
  EXPECT_TRUE(archive::writeVolumes(set, volumes, error)) << error;
  return volumes;
}

// Writes the volumes of `set` as `dir`/ADISK.QRC, BDISK.QRC, ...
inline void writeVolumeFiles(const std::filesystem::path& dir, const archive::VolumeSet& set,
                             const std::string& kindWord = "DISK") {
  const auto volumes = volumeBytes(set);
  for (size_t i = 0; i < volumes.size(); ++i) {
    writeFile(dir / (std::string(1, static_cast<char>('A' + i)) + kindWord + ".QRC"), volumes[i]);
  }
}

inline uint32_t u24(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | static_cast<uint32_t>(bytes[at + 2]) << 16;
}

inline uint32_t u32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Byte offset of the link map of a volume (pointer 0).
inline size_t mapOffset(const std::vector<uint8_t>& volume) { return size_t{u24(volume, 0)} * archive::kSectorSize; }

// Byte offset of the entry at pointer k of a volume.
inline size_t entryOffset(const std::vector<uint8_t>& volume, uint16_t k) {
  return size_t{u24(volume, size_t{k} * 3)} * archive::kSectorSize;
}

// A canonical volume rewritten with its link map between the pointer table
// and the entries, the other layout readers meet in game files. Entries
// keep their order; their pointers move by the sectors the map takes.
inline std::vector<uint8_t> withMapFirst(const std::vector<uint8_t>& volume) {
  const size_t map = mapOffset(volume);
  size_t firstEntry = map;
  for (size_t at = 3; at + 3 <= firstEntry; at += 3) {
    const size_t start = size_t{u24(volume, at)} * archive::kSectorSize;
    if (start != 0) firstEntry = std::min(firstEntry, start);
  }
  const size_t mapSectors = (volume.size() - map) / archive::kSectorSize;
  std::vector<uint8_t> result(volume.begin(), volume.begin() + static_cast<std::ptrdiff_t>(firstEntry));
  result.insert(result.end(), volume.begin() + static_cast<std::ptrdiff_t>(map), volume.end());
  result.insert(result.end(), volume.begin() + static_cast<std::ptrdiff_t>(firstEntry),
                volume.begin() + static_cast<std::ptrdiff_t>(map));
  auto put = [&](size_t at, uint32_t sector) {
    for (int i = 0; i < 3; ++i) result[at + static_cast<size_t>(i)] = static_cast<uint8_t>(sector >> (8 * i));
  };
  put(0, static_cast<uint32_t>(firstEntry / archive::kSectorSize));
  for (size_t at = 3; at + 3 <= firstEntry; at += 3) {
    const uint32_t sector = u24(volume, at);
    if (sector != 0) put(at, sector + static_cast<uint32_t>(mapSectors));
  }
  return result;
}

inline archive::VolumeEntry entry(int32_t number, uint8_t volume, uint16_t pointerIndex, const std::string& data,
                                  const std::string& extraHeader = "") {
  return {number, volume, pointerIndex, bytesOf(extraHeader), bytesOf(data)};
}

}  // namespace vantor::testing
