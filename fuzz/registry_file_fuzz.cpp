// The configuration file through the store that the engine uses: arbitrary
// bytes as registry.reg are loaded, a change makes the store save the
// file, and a second store loading it must read every key and value the
// first one read (load, save, load is the identity), with the saved text
// in its canonical form.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <variant>

#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "platform/posix/registry_file.h"

namespace {

using namespace vantor::platform;

constexpr const char* kMarkerKey = "Software\\Quillmark\\Vantor35\\Fuzz";
constexpr const char* kMarkerValue = "Round";

// A folder of each process's own (fuzzers may run side by side), removed
// when the process ends.
struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vantor-registry-file-" + std::to_string(std::random_device()()));
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::filesystem::path& folder() {
  static const Folder made;
  return made.path;
}

// The file's bytes through the platform's own files (no stream buffers to
// allocate per input).
std::string readText(vantor::platform::Files& files, const std::filesystem::path& path) {
  const auto bytes = files.readAll(path.string());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool readsBack(RegistryFile& store, const RegistryKey& key, const RegistryValue& value) {
  if (const auto* number = std::get_if<uint32_t>(&value.data)) return store.readNumber(key.name, value.name) == *number;
  if (const auto* text = std::get_if<std::string>(&value.data)) return store.readString(key.name, value.name) == *text;
  return store.readBytes(key.name, value.name) == std::get<std::vector<uint8_t>>(value.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Cp932Codec codec;
  static PosixFiles files(codec);
  const std::filesystem::path& dir = folder();
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "registry.reg";
  if (auto out = files.open(file.string(), OpenMode::Write)) out->write(data, size);
  const RegistryKeys read = parseRegistry(std::string_view(reinterpret_cast<const char*>(data), size), codec);

  uint32_t round = 0;
  {
    RegistryFile first(dir.string(), codec);
    for (const auto& [folded, key] : read) {
      for (const auto& [name, value] : key.values) {
        if (!readsBack(first, key, value)) __builtin_trap();
      }
    }
    // A value it does not hold yet: the store saves the file.
    round = first.readNumber(kMarkerKey, kMarkerValue).value_or(0) + 1;
    if (!first.writeNumber(kMarkerKey, kMarkerValue, round)) __builtin_trap();
  }
  const std::string saved = readText(files, file);
  if (formatRegistry(parseRegistry(saved, codec), codec) != saved) __builtin_trap();

  RegistryFile second(dir.string(), codec);
  if (second.readNumber(kMarkerKey, kMarkerValue) != round) __builtin_trap();
  const std::string markerFolded = foldSjis(kMarkerKey);
  for (const auto& [folded, key] : read) {
    for (const auto& [name, value] : key.values) {
      if (folded == markerFolded && name == foldSjis(kMarkerValue)) continue;
      if (!readsBack(second, key, value)) __builtin_trap();
    }
  }
  return 0;
}
