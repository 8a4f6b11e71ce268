// One step of the heaviest transition effects at 640 × 400 on a 16-bit
// screen: each iteration runs the whole effect under the virtual clock
// (which takes no wall time of its own), the counter gives the cost a step.
#include <benchmark/benchmark.h>

#include "graphics/graphics_context.h"
#include "host/window_handle.h"
#include "platform/headless/clock.h"
#include "platform/headless/window.h"

namespace {

using namespace vantor;

// effect number, steps it draws at 640 × 400 with its default step time
void runEffect(benchmark::State& state, int effect, double steps) {
  platform::VirtualClock clock;
  platform::HeadlessWindow window;
  host::WindowHandle handle(window);
  platform::WindowParams params;
  graphics::GraphicsContext context;
  if (!handle.create(params) || !context.create(&handle, 640, 800, 16, graphics::DepthRule::Keep16)) {
    state.SkipWithError("no screen");
    return;
  }
  context.screen().setVisibleRect({0, 0, 640, 400});
  for (int y = 0; y < 800; ++y) {
    uint8_t* row = context.screen().row(y);
    for (int i = 0; i < 1280; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3);
  }
  graphics::EffectParams effectParams;
  effectParams.sy = 400;
  effectParams.w = 640;
  effectParams.h = 400;
  for (auto _ : state) {
    context.transitions().startEffect(clock, clock, &handle, graphics::EffectTable::Opaque, effect, effectParams);
    // Long sleeps: the waiting side costs next to nothing.
    while (!context.transitions().effectFinished()) clock.sleep(1000);
  }
  // Wall time a step (the drawing runs on the effect thread).
  state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * steps,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void crossFade(benchmark::State& state) { runEffect(state, 31, 254); }
void mosaicCrossFade(benchmark::State& state) { runEffect(state, 32, 254); }
void mosaic(benchmark::State& state) { runEffect(state, 24, 8); }
void zoom(benchmark::State& state) { runEffect(state, 10, 256); }

BENCHMARK(crossFade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mosaicCrossFade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mosaic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(zoom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
