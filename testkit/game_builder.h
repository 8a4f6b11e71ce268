// Game directories for tests, tools and the demo: scenario pages (from
// assembly or bytes) and other resources written as archive volumes, and
// scenario pages read back from volumes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/volume_format.h"
#include "testkit/scenario_assembler.h"

namespace vantor::testkit {

// Entry number (1..8191) to the entry's data.
using VolumeEntries = std::map<int, std::vector<uint8_t>>;

// One volume holding every entry, laid out by the archive's volume writer
// (pointer k for the k-th entry in number order). The first form gives an
// empty vector for entry numbers outside 1 to 8191.
std::vector<uint8_t> buildVolume(const VolumeEntries& entries);
bool buildVolume(const VolumeEntries& entries, std::vector<uint8_t>& volume, std::string& error);
bool writeVolume(const std::filesystem::path& path, const VolumeEntries& entries, std::string& error);

// The resources of a game; kinds left empty get no volume.
struct GameFiles {
  ScenarioPages pages;
  VolumeEntries pictures;
  VolumeEntries waves;
  VolumeEntries midis;
  VolumeEntries data;
};

// Creates `directory` if needed and writes ADISK.QRC, ACG.QRC, AWAVE.QRC,
// AMIDI.QRC and ADATA.QRC there.
bool writeGame(const std::filesystem::path& directory, const GameFiles& files, std::string& error);
// Assembles `source` and writes the game; assembly errors come back as
// "file:line: message" lines in `error`.
bool writeGameFromAssembly(const std::filesystem::path& directory, std::string_view source,
                           std::string_view fileName, std::string& error);

// The entries of a volume set given by its first volume (ADISK.QRC,
// GAMESA.QRC) or by a game directory holding ADISK.QRC. Later volumes are
// found by changing the volume letter (BDISK.QRC, GAMESB.QRC). Damaged
// volumes give an error, never a read outside the file.
std::optional<VolumeEntries> readScenarioVolumes(const std::filesystem::path& path, std::string& error);

// The same volumes with their layout (which volume and pointer holds each
// entry) and the files they came from, volume 1 first. A directory without
// ADISK.QRC is searched for the one first volume of a game prefix (…SA.QRC).
struct ScenarioVolumeSet {
  std::vector<std::filesystem::path> files;
  archive::VolumeSet set;
};
std::optional<ScenarioVolumeSet> readScenarioVolumeSet(const std::filesystem::path& path, std::string& error);

}  // namespace vantor::testkit
