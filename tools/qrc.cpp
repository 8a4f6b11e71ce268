// vantor-tool qrc: list, extract and pack archive volumes.
//
// `extract` writes each entry's data as NNNN.bin (the entry number, four
// digits at least) and a manifest.txt naming the volumes and, per entry,
// its volume, pointer index and further header bytes; `pack` rebuilds the
// volumes from that folder in the canonical layout, so packing what was
// extracted from canonical volumes gives them back byte for byte.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archive/volume_format.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

namespace fs = std::filesystem;
using archive::VolumeEntry;
using archive::VolumeSet;

constexpr const char* kManifestName = "manifest.txt";
// Starts with '#', so parseManifest skips it like any other comment line.
constexpr const char* kManifestHeader = "# vantor qrc manifest";

constexpr const char* kUsage =
    "usage: vantor-tool qrc list VOLUME...\n"
    "       vantor-tool qrc extract OUTDIR VOLUME...\n"
    "       vantor-tool qrc pack MANIFEST_DIR OUTDIR\n"
    "The volumes are given in order: the first is volume 1 (A), the next volume 2 (B)...\n"
    "  list      one line per entry: entry number, volume, data size, header length\n"
    "  extract   writes NNNN.bin per entry and manifest.txt into OUTDIR\n"
    "  pack      rebuilds the volumes named in MANIFEST_DIR/manifest.txt into OUTDIR\n";

// Prints the message with the full usage and returns the exit status 2, while failure() returns 1
// for volumes, folders and files that cannot be handled.
int usageError(const char* message) {
  std::fprintf(stderr, "qrc: %s\n%s", message, kUsage);
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "qrc: %s\n", message.c_str());
  return 1;
}

std::optional<std::vector<uint8_t>> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test brings out errors that appear only when the last buffered bytes are
  // written.
  out.close();
  return !out.fail();
}

// Reads and parses the volumes named on the command line.
bool loadVolumes(char** paths, int count, VolumeSet& set, std::string& error) {
  std::vector<std::vector<uint8_t>> volumes;
  for (int i = 0; i < count; ++i) {
    auto bytes = readFile(paths[i]);
    if (!bytes) {
      error = std::string("cannot read ") + paths[i];
      return false;
    }
    // The order of the paths is kept, since a volume's number is its place on the command line.
    volumes.push_back(std::move(*bytes));
  }
  return archive::readVolumes(volumes, set, error);
}

// Extract and pack both build names here, so they agree. Four digits are a minimum: 7 becomes
// 0007.bin and 12345 becomes 12345.bin.
std::string dataFileName(int32_t entry) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.bin", static_cast<int>(entry));
  return name;
}

std::string toHex(const std::vector<uint8_t>& bytes) {
  // The manifest is read back as words parted by blanks, where an empty field would vanish, so no
  // bytes are written as "-". Otherwise each byte gives two digits, the high half first: 0A FF
  // becomes "0aff".
  if (bytes.empty()) return "-";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// The inverse of toHex, also taking capital letters. An odd length or a foreign character gives
// nullopt, while "-" gives an empty vector, which is a valid result.
std::optional<std::vector<uint8_t>> fromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  if (hex == "-") return bytes;
  if (hex.size() % 2) return std::nullopt;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const char c = hex[j];
      // Makes room for the next digit: for "a5" value goes from 10 to 160 and then to 165.
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else return std::nullopt;
    }
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

// A volume name from a manifest must stay inside the output folder.
bool isPlainFileName(const std::string& name) {
  // An empty name or "." would mean the output folder itself and ".." its parent. Both kinds of
  // slash are refused whatever the platform, so a manifest is judged alike everywhere.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

int runList(int argc, char** argv) {
  if (argc < 1) return usageError("list needs at least one volume");
  VolumeSet set;
  std::string error;
  if (!loadVolumes(argv, argc, set, error)) return failure(error);
  std::printf("entry\tvolume\tsize\theader\n");
  for (const VolumeEntry& e : set.entries) {
    // The header length is the fixed part plus the entry's further header bytes, so an entry
    // without any shows kEntryHeaderSize.
    std::printf("%d\t%d\t%zu\t%zu\n", static_cast<int>(e.entry), e.volume, e.data.size(),
                archive::kEntryHeaderSize + e.extraHeader.size());
  }
  return 0;
}

int runExtract(int argc, char** argv) {
  if (argc < 2) return usageError("extract needs an output folder and at least one volume");
  const fs::path outDir = argv[0];
  VolumeSet set;
  std::string error;
  // The volumes are parsed before the folder is made, so unreadable input leaves nothing behind.
  if (!loadVolumes(argv + 1, argc - 1, set, error)) return failure(error);
  std::error_code code;
  // With an error code, a failure is reported here instead of thrown. A folder that already exists
  // is no error.
  fs::create_directories(outDir, code);
  if (code) return failure("cannot create " + outDir.string() + ": " + code.message());

  std::ostringstream manifest;
  manifest << kManifestHeader << "\n";
  for (int v = 1; v <= set.volumeCount; ++v) {
    // The output folder is argv[0], so argv[v] is the path of volume v with no offset. Only the
    // last path component is kept, because parseManifest refuses names with separators.
    manifest << "volume " << v << " " << fs::path(argv[v]).filename().string() << "\n";
  }
  for (const VolumeEntry& e : set.entries) {
    if (!writeFile(outDir / dataFileName(e.entry), e.data)) return failure("cannot write " + dataFileName(e.entry));
    // The braces turn the uint8_t into an int; streamed as it is, volume 1 would come out as the
    // character with code 1. A whole line reads "entry 12 volume 1 index 3 header -".
    manifest << "entry " << e.entry << " volume " << int{e.volume} << " index " << e.pointerIndex << " header "
             << toHex(e.extraHeader) << "\n";
  }
  const std::string text = manifest.str();
  // The manifest is written last, once the data files it lists are in place.
  if (!writeFile(outDir / kManifestName, std::vector<uint8_t>(text.begin(), text.end()))) {
    return failure("cannot write the manifest");
  }
  return 0;
}

// Parses manifest.txt: volume lines first (numbered 1 up, in order), then entries.
bool parseManifest(const fs::path& dir, VolumeSet& set, std::vector<std::string>& volumeNames, std::string& error) {
  std::ifstream in(dir / kManifestName);
  if (!in) {
    error = "cannot read " + (dir / kManifestName).string();
    return false;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = std::string(kManifestName) + ":" + std::to_string(lineNumber) + ": ";
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "volume") {
      int number = 0;
      std::string name;
      // Skipping blanks and then taking the rest of the line lets a volume's file name contain
      // spaces.
      words >> number >> std::ws;
      std::getline(words, name);
      // The number must be one more than the names held so far, so volumes cannot be repeated,
      // skipped or reordered. runPack relies on this when it pairs names with volumes by index.
      if (number != static_cast<int>(volumeNames.size()) + 1 || !isPlainFileName(name)) {
        error = where + "expected 'volume " + std::to_string(volumeNames.size() + 1) + " FILENAME'";
        return false;
      }
      volumeNames.push_back(name);
      continue;
    }
    if (word != "entry") {
      error = where + "expected 'volume' or 'entry'";
      return false;
    }
    long number = 0, volume = 0, index = 0;
    std::string volumeWord, indexWord, headerWord, hex, rest;
    words >> number >> volumeWord >> volume >> indexWord >> index >> headerWord >> hex;
    const auto header = fromHex(hex);
    // fail() has to be asked first, since the attempt to read rest sets it on a correct line. That
    // attempt is there to refuse surplus words. The limits on number and volume also make the
    // narrowing casts further down exact.
    if (words.fail() || (words >> rest) || volumeWord != "volume" || indexWord != "index" ||
        headerWord != "header" || !header || number < 1 || number > 8192 || volume < 1 || volume > 26 ||
        index < 1 || index > archive::kMaxPointerIndex) {
      error = where + "expected 'entry N volume V index K header HEX'";
      return false;
    }
    // The path is built from the checked number, not from text in the manifest.
    auto data = readFile(dir / dataFileName(static_cast<int32_t>(number)));
    if (!data) {
      error = where + "cannot read " + dataFileName(static_cast<int32_t>(number));
      return false;
    }
    set.entries.push_back({static_cast<int32_t>(number), static_cast<uint8_t>(volume),
                           static_cast<uint16_t>(index), *header, std::move(*data)});
  }
  if (volumeNames.empty()) {
    error = "the manifest names no volume";
    return false;
  }
  set.volumeCount = static_cast<int>(volumeNames.size());
  return true;
}

// Reads the manifest with its data files and builds the volumes in memory before it creates the
// folder, so a bad manifest or a failed build writes nothing.
int runPack(int argc, char** argv) {
  if (argc != 2) return usageError("pack needs a manifest folder and an output folder");
  VolumeSet set;
  std::vector<std::string> names;
  std::string error;
  if (!parseManifest(argv[0], set, names, error)) return failure(error);
  std::vector<std::vector<uint8_t>> volumes;
  if (!archive::writeVolumes(set, volumes, error)) return failure(error);
  const fs::path outDir = argv[1];
  std::error_code code;
  fs::create_directories(outDir, code);
  if (code) return failure("cannot create " + outDir.string() + ": " + code.message());
  for (size_t i = 0; i < volumes.size(); ++i) {
    // names[i] belongs to volume i + 1, the order in which parseManifest accepted the lines.
    if (!writeFile(outDir / names[i], volumes[i])) return failure("cannot write " + (outDir / names[i]).string());
  }
  return 0;
}

}  // namespace

int runQrc(int argc, char** argv) {
  // The search starts after the verb and runs before any action, so help asked for anywhere on the
  // line wins over a missing or wrong argument.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) return usageError("missing action");
  const std::string action = argv[1];
  // Two arguments are dropped, the verb and the action, so argv[0] in each runner is its first
  // operand.
  if (action == "list") return runList(argc - 2, argv + 2);
  if (action == "extract") return runExtract(argc - 2, argv + 2);
  if (action == "pack") return runPack(argc - 2, argv + 2);
  return usageError(("unknown action '" + action + "'").c_str());
}

}  // namespace vantor::tools
