// What a key wait costs: the SDL backend (dummy video driver) waiting for
// a key that never comes, 3 s of real time; the counter cpu_percent is the
// CPU time of the process over that time, in percent of one core. And the
// cost of one pass of the three polls, headless.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/host_window.h"
#include "host/run_control.h"
#include "input/input_state.h"
#include "platform/backend.h"

namespace {

using namespace vantor;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::unique_ptr<platform::Backend> makeBackend(bool sdl, std::string& error) {
  platform::BackendOptions options;
  options.configDir = (std::filesystem::temp_directory_path() / "vantor-input-bench").string();
  options.virtualClock = !sdl;
  options.scale = 1;
  options.scriptText = "wait 100000000\n";
  return sdl ? platform::makeSdlBackend(options, error) : platform::makeHeadlessBackend(options, error);
}

void BM_SdlKeyWaitCpu(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto backend = makeBackend(true, error);
  if (!backend) {
    state.SkipWithError(("no SDL backend: " + error).c_str());
    return;
  }
  platform::Platform& platform = backend->platform();
  constexpr uint32_t kWaitMs = 3000;
  double percent = 0;
  for (auto _ : state) {
    host::RunControl run(platform.clock.ticks(), 0, kWaitMs);
    host::HostWindow host(platform, run);
    if (!host.create(640, 400, 0)) {
      state.SkipWithError("no window");
      return;
    }
    input::InputState input(platform, host);
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    uint16_t key = 0;
    benchmark::DoNotOptimize(input.waitKey(key, true));  // ends at the time limit
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    percent = 100.0 * (cpuSeconds() - cpuBefore) / wall;
    host.destroyWindow();
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_SdlKeyWaitCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessPollAll(benchmark::State& state) {
  std::string error;
  auto backend = makeBackend(false, error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::Platform& platform = backend->platform();
  host::RunControl run(platform.clock.ticks(), 0, 0);
  host::HostWindow host(platform, run);
  host.create(640, 400, 0);
  input::InputState input(platform, host);
  uint16_t word = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(input.pollAll(word));
  }
}
BENCHMARK(BM_HeadlessPollAll);

}  // namespace

BENCHMARK_MAIN();
