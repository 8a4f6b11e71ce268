// Reading archive entries: a fetch the cache answers, and a read from the
// volume file.
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "archive/archive_set.h"
#include "archive/volume_format.h"
#include "tests/support/headless_platform.h"

namespace {

using vantor::archive::CachedArchiveSet;

// 64 pages of 8192 bytes are 524,288 bytes, half of the 1 << 20 that both benchmarks pass to their
// CachedArchiveSet.
constexpr int32_t kPages = 64;
constexpr size_t kPageSize = 8192;

// A scenario-like volume of kPages entries of kPageSize bytes.
class BenchVolumes {
 public:
  BenchVolumes() {
    vantor::archive::VolumeSet set;
    for (int32_t e = 1; e <= kPages; ++e) {
      // Each byte of an entry's data is its own number, so the entries differ; kPages must stay at
      // 255 or less for the cast to keep them distinct.
      set.entries.push_back({e, 1, static_cast<uint16_t>(e), {}, std::vector<uint8_t>(kPageSize, static_cast<uint8_t>(e))});
    }
    std::vector<std::vector<uint8_t>> volumes;
    std::string error;
    vantor::archive::writeVolumes(set, volumes, error);
    const auto path = env.game() / "ADISK.QRC";
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before a benchmark opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(volumes[0].data()), static_cast<std::streamsize>(volumes[0].size()));
    names[1] = path.string();
  }

  vantor::testing::HeadlessPlatform env;
  vantor::archive::VolumeNameTable names;
};

void BM_FetchCachedPage(benchmark::State& state) {
  BenchVolumes volumes;
  CachedArchiveSet set(volumes.env.platform(), 1 << 20);
  if (!set.open(volumes.names, "SNR", vantor::archive::kEntryLimit)) {
    state.SkipWithError("the volume did not open");
    return;
  }
  // Fetches every entry once before timing, so the timed loop repeats requests already made.
  for (int32_t e = 1; e <= kPages; ++e) set.fetch(e, true);
  int32_t entry = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.fetch(entry, true));
    // Walks 1 to 64 and wraps without ever giving 0: 63 leads to 64, and 64 % 64 + 1 is 1.
    entry = entry % kPages + 1;
  }
}
BENCHMARK(BM_FetchCachedPage);

void BM_ReadEntryFromVolume(benchmark::State& state) {
  BenchVolumes volumes;
  CachedArchiveSet set(volumes.env.platform(), 1 << 20);
  if (!set.open(volumes.names, "SNR", vantor::archive::kEntryLimit)) {
    state.SkipWithError("the volume did not open");
    return;
  }
  // Every entry was written with kPageSize bytes, so the size asked for below fits this buffer.
  std::vector<uint8_t> buffer(kPageSize);
  int32_t entry = 1;
  for (auto _ : state) {
    const uint32_t size = set.entrySize(entry);
    benchmark::DoNotOptimize(set.readEntry(entry, buffer.data(), size));
    entry = entry % kPages + 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPageSize));
}
BENCHMARK(BM_ReadEntryFromVolume);

}  // namespace

BENCHMARK_MAIN();
