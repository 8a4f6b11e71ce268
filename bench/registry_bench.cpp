// Reading registry.reg: time and memory grow with the number of keys and
// nothing faster (the 16 MiB a file may have hold about 600 000 keys of this
// shape).
#include <sys/resource.h>

#include <string>

#include <benchmark/benchmark.h>

#include "platform/cp932_codec.h"
#include "platform/posix/registry_format.h"

namespace {

std::string registryText(int keys) {
  std::string text = "REGEDIT4\n";
  for (int i = 0; i < keys; ++i) {
    text += "\n[HKEY_CURRENT_USER\\Software\\Quillmark\\Game" + std::to_string(i) + "]\n";
    text += "\"ScenarioA\"=\"adisk.qrc\"\n\"n\"=dword:00000001\n";
  }
  return text;
}

void BM_ParseRegistry(benchmark::State& state) {
  vantor::platform::Cp932Codec codec;
  const std::string text = registryText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    vantor::platform::RegistryKeys keys = vantor::platform::parseRegistry(text, codec);
    benchmark::DoNotOptimize(keys);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ParseRegistry)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
