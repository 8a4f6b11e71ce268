// Writing and reading volume files for the archive tests.
#pragma once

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

inline archive::VolumeEntry entry(int32_t number, uint8_t volume, uint16_t pointerIndex, const std::string& data,
                                  const std::string& extraHeader = "") {
  return {number, volume, pointerIndex, bytesOf(extraHeader), bytesOf(data)};
}

}  // namespace vantor::testing
