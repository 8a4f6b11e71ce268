/*
 * Turns entry maps or scenario assembly into volume files on disk, and reads a run of such files
 * back into entries. Writing goes down one chain: assembled source becomes pages, writeGame gives
 * the resource kinds their file names, and buildVolume passes the entries to the archive writer.
 * Reading settles on a first volume, derives the later names from its letter and hands the
 * collected bytes to the archive reader in one call. Where there is an error parameter, a failing
 * return value goes with a reason left in it.
 */
#include "testkit/game_builder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "archive/volume_format.h"

namespace vantor::testkit {
namespace {

constexpr int kLargestEntry = 8191;
constexpr int kVolumeCount = 26;

std::string upper(std::string text) {
  // The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
  // char can hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The file in `directory` whose name matches `name` ignoring case.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& directory, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(directory / name, ec)) return directory / name;
  // The scan is needed where file names are case-sensitive. A directory that cannot be opened
  // yields an end iterator through ec, so the result is then empty.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
  }
  return std::nullopt;
}

bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// "ADISK.QRC" names its volume by the first letter, "GAMESA.QRC" by the
// letter before ".QRC".
std::string volumeName(const std::string& first, int number) {
  std::string name = first;
  const bool oneLetter = name.size() == 9 && upper(name.substr(1)) == "DISK.QRC";
  // The index size() - 5 is the character before the four of ".QRC", so the name needs at least 5
  // characters. Number 3 turns "ADISK.QRC" into "CDISK.QRC", and number 2 turns "gamesa.qrc" into
  // "gamesb.qrc", keeping the letter's case.
  char& letter = name[oneLetter ? 0 : name.size() - 5];
  letter = static_cast<char>((std::islower(static_cast<unsigned char>(letter)) ? 'a' : 'A') + number - 1);
  return name;
}

}  // namespace

std::vector<uint8_t> buildVolume(const VolumeEntries& entries) {
  std::vector<uint8_t> volume;
  std::string error;
  buildVolume(entries, volume, error);
  return volume;
}

bool buildVolume(const VolumeEntries& entries, std::vector<uint8_t>& volume, std::string& error) {
  archive::VolumeSet set;
  uint16_t pointer = 0;
  // The map runs in ascending entry order and pointers count from 1, so entries 3, 7 and 20 get
  // pointers 1, 2 and 3. With at most 8191 distinct numbers the 16-bit counter cannot wrap.
  for (const auto& [entry, data] : entries) {
    if (entry < 1 || entry > kLargestEntry) {
      error = "entry " + std::to_string(entry) + " is outside 1 to 8191";
      return false;
    }
    archive::VolumeEntry stored;
    stored.entry = entry;
    stored.pointerIndex = ++pointer;
    stored.data = data;
    set.entries.push_back(std::move(stored));
  }
  std::vector<std::vector<uint8_t>> volumes;
  if (!archive::writeVolumes(set, volumes, error)) return false;
  volume = std::move(volumes.front());
  return true;
}

bool writeVolume(const std::filesystem::path& path, const VolumeEntries& entries, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!buildVolume(entries, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a full disk shows up in the stream state; a
  // failed open is caught by the same test.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool writeGame(const std::filesystem::path& directory, const GameFiles& files, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  // ec is tested rather than the return value, because create_directories also returns false for a
  // directory that already exists.
  if (ec) {
    error = "cannot create " + directory.string() + ": " + ec.message();
    return false;
  }
  const std::pair<const char*, const VolumeEntries*> volumes[] = {
      {"ADISK.QRC", &files.pages}, {"ACG.QRC", &files.pictures}, {"AWAVE.QRC", &files.waves},
      {"AMIDI.QRC", &files.midis}, {"ADATA.QRC", &files.data},
  };
  for (const auto& [name, entries] : volumes) {
    if (entries->empty()) continue;
    // Files are written one after another, so a failure here leaves the earlier volumes on disk.
    if (!writeVolume(directory / name, *entries, error)) return false;
  }
  return true;
}

bool writeGameFromAssembly(const std::filesystem::path& directory, std::string_view source,
                           std::string_view fileName, std::string& error) {
  auto result = assembleScenario(source, fileName);
  if (!result.ok()) {
    error.clear();
    for (const auto& problem : result.errors) error += describe(problem) + "\n";
    return false;
  }
  GameFiles files;
  files.pages = std::move(result.pages);
  return writeGame(directory, files, error);
}

std::optional<ScenarioVolumeSet> readScenarioVolumeSet(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path first = path;
  if (std::filesystem::is_directory(path, ec)) {
    auto found = findFile(path, "ADISK.QRC");
    if (!found) {
      // A game prefix: the one "…SA.QRC" of the directory.
      std::vector<std::filesystem::path> prefixed;
      for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        const std::string name = upper(entry.path().filename().string());
        // The size test asks for at least one prefix character, so a file named just "SA.QRC" does
        // not count.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "SA.QRC") == 0) prefixed.push_back(entry.path());
      }
      if (prefixed.size() != 1) {
        error = prefixed.empty() ? "no ADISK.QRC (or GAME prefix + SA.QRC) in " + path.string()
                                 : "several scenario volumes (…SA.QRC) in " + path.string() + ": name the first volume";
        return std::nullopt;
      }
      found = prefixed.front();
    }
    first = *found;
  }
  ScenarioVolumeSet result;
  std::vector<std::vector<uint8_t>> volumes;
  for (int number = 1; number <= kVolumeCount; ++number) {
    std::filesystem::path path = first;
    if (number > 1) {
      // volumeName indexes size() - 5, so a shorter name cannot have later volumes.
      if (first.filename().string().size() < 5) break;
      auto found = findFile(first.parent_path().empty() ? "." : first.parent_path(),
                            volumeName(first.filename().string(), number));
      // The first gap ends the set: with volumes A, B and D present, A and B are read. The first
      // volume itself must be readable.
      if (!found) break;
      path = *found;
    }
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
      if (number > 1) break;
      error = "cannot read " + path.string();
      return std::nullopt;
    }
    volumes.push_back(std::move(bytes));
    result.files.push_back(path);
  }
  if (!archive::readVolumes(volumes, result.set, error)) {
    error = first.string() + ": " + error;
    return std::nullopt;
  }
  return result;
}

std::optional<VolumeEntries> readScenarioVolumes(const std::filesystem::path& path, std::string& error) {
  auto read = readScenarioVolumeSet(path, error);
  if (!read) return std::nullopt;
  VolumeEntries entries;
  // If a number occurs twice in the set, the later entry replaces the earlier one.
  for (auto& entry : read->set.entries) entries[entry.entry] = std::move(entry.data);
  return entries;
}

}  // namespace vantor::testkit
