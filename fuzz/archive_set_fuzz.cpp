// Archive volumes from arbitrary bytes: the input is written as volumes 1
// and 2 of a set, which is then sized, read and fetched entry by entry, and
// parsed by the volume reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_set.h"
#include "archive/volume_format.h"
#include "fuzz/fuzz_platform.h"

namespace {

constexpr int32_t kEntriesTried = 48;

// The two volumes' names, made once: the second is a link to the first,
// so that one write of the input makes both.
const vantor::archive::VolumeNameTable& volumeNames(vantor::testing::HeadlessPlatform& env) {
  static const vantor::archive::VolumeNameTable names = [&] {
    vantor::archive::VolumeNameTable made;
    made[1] = (env.game() / "ADISK.QRC").string();
    made[2] = (env.game() / "BDISK.QRC").string();
    if (auto file = env.platform().files.open(made[1], vantor::platform::OpenMode::Write)) file.reset();
    std::filesystem::create_hard_link(made[1], made[2]);
    return made;
  }();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantor::testing::HeadlessPlatform& env = vantor::fuzzing::fuzzPlatform();
  const vantor::archive::VolumeNameTable& names = volumeNames(env);
  // Through the platform's own files, truncated in place (the link stays).
  if (auto file = env.platform().files.open(names[1], vantor::platform::OpenMode::Write)) file->write(data, size);

  vantor::archive::CachedArchiveSet set(env.platform(), 1 << 16);
  if (set.open(names, "SNR", vantor::archive::kEntryLimit)) {
    std::vector<uint8_t> buffer;
    for (int32_t entry = 0; entry <= kEntriesTried; ++entry) {
      const uint32_t length = set.entrySize(entry);
      buffer.assign(length, 0);
      set.readEntry(entry, buffer.data(), length);
      set.fetch(entry, entry % 3 != 0);
      set.cachedSize(entry);
    }
    set.preload(1);
    set.stage(2);
    set.entrySize(2);
    set.close();
  }

  std::vector<std::vector<uint8_t>> volumes{std::vector<uint8_t>(data, data + size)};
  vantor::archive::VolumeSet parsed;
  std::string error;
  if (vantor::archive::readVolumes(volumes, parsed, error)) {
    std::vector<std::vector<uint8_t>> written;
    vantor::archive::writeVolumes(parsed, written, error);
  }
  return 0;
}
