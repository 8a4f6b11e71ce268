// The interpreter's speed: a counting loop through the main loop's pump,
// headless and with the SDL backend's pump, and the start-up of a run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_engine.h"
#include "core/application.h"
#include "core/scenario_decoder.h"
#include "platform/backend.h"
#include "testkit/game_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor;

// < 0 [0 0] exit v1 7F  limit=0xFFFF  dir=1  step=0
//   ! v1 = v1 + 1
// > head
// (v1 is reset when it reaches the limit, so the loop never ends)
std::vector<uint8_t> loopPage() {
  std::vector<uint8_t> p = {0, 0, 0, 0, 8, 0, 0, 0};
  const uint32_t head = 8;
  p.insert(p.end(), {'<', 1});
  const size_t exitAt = p.size();
  p.insert(p.end(), {0, 0, 0, 0, 0x81, 0x7F, 0x3F, 0xFF, 0x7F, 0x41, 0x7F, 0x41, 0x7F});
  p.insert(p.end(), {'!', 0x82, 0x82, 0x41, 0x79, 0x7F});
  p.insert(p.end(), {'>', static_cast<uint8_t>(head), 0, 0, 0});
  const uint32_t exit = static_cast<uint32_t>(p.size());
  for (int i = 0; i < 4; ++i) p[exitAt + i] = static_cast<uint8_t>(exit >> (8 * i));
  p.insert(p.end(), {'!', 0x81, 0x40, 0x7F, '@', static_cast<uint8_t>(head), 0, 0, 0});
  return p;
}

// The benchmark engine reading the loop page.
struct Engine : bench::BenchEngine {
  explicit Engine(bool sdl) : BenchEngine(sdl), page(loopPage()) {
    if (decoder) decoder->reader().usePage(page.data(), static_cast<int32_t>(page.size()), 1);
  }
  std::vector<uint8_t> page;
};

void runLoop(benchmark::State& state, bool sdl) {
  Engine engine(sdl);
  if (!engine.decoder) {
    state.SkipWithError("backend could not start");
    return;
  }
  host::HostWindow& host = engine.decoder->hostWindow();
  if (sdl && !host.create(640, 400, 0)) {
    state.SkipWithError("no window");
    return;
  }
  // The main loop's own turns: the pump, then commands until the
  // attention word is raised or the turn's share is run.
  const host::RunControl& run = *engine.run;
  const uint64_t first = run.steps();
  for (auto _ : state) {
    if (engine.decoder->runTurn() == 0) {
      state.SkipWithError("the run ended");
      break;
    }
  }
  state.counters["commands_per_s"] =
      benchmark::Counter(static_cast<double>(run.steps() - first), benchmark::Counter::kIsRate);
}

void BM_LoopHeadlessPump(benchmark::State& state) { runLoop(state, false); }
void BM_LoopSdlPump(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  runLoop(state, true);
}

// From nothing to the first command of a game: backend, discovery, the
// scenario set and page 1.
void BM_HeadlessStartUp(benchmark::State& state) {
  fs::path game = fs::temp_directory_path() / ("vantor-bench-game-" + std::to_string(std::rand()));
  std::string error;
  testkit::GameFiles files;
  files.pages[1] = {0, 0, 0, 0, 8, 0, 0, 0, 'O'};
  if (!testkit::writeGame(game, files, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  fs::path previous = fs::current_path();
  for (auto _ : state) {
    platform::BackendOptions options;
    options.configDir = (game / "config").string();
    options.virtualClock = true;
    auto backend = platform::makeHeadlessBackend(options, error);
    host::RunControl run(backend->platform().clock.ticks(), 0, 0);
    core::EngineSettings settings;
    core::Application application(backend->platform(), run, settings);
    bool ok = application.init(nullptr, game.string());
    benchmark::DoNotOptimize(ok);
    fs::current_path(previous);
  }
  std::error_code ec;
  fs::remove_all(game, ec);
}

BENCHMARK(BM_LoopHeadlessPump);
BENCHMARK(BM_LoopSdlPump);
BENCHMARK(BM_HeadlessStartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
