// Presenting the whole 640 × 400 screen into the window frame at 8, 16
// and 24 bits, of varied pixels and of a mostly flat screen.
#include <benchmark/benchmark.h>

#include "graphics/surface.h"
#include "host/window_handle.h"
#include "platform/headless/window.h"

namespace {

using vantor::graphics::DepthRule;
using vantor::graphics::Surface;

void presentFullScreen(benchmark::State& state) {
  vantor::platform::HeadlessWindow window;
  vantor::host::WindowHandle handle(window);
  vantor::platform::WindowParams params;
  if (!handle.create(params)) {
    state.SkipWithError("no window");
    return;
  }
  Surface surface;
  if (!surface.create(&handle, 640, 400, static_cast<int>(state.range(0)), true, DepthRule::Keep16)) {
    state.SkipWithError("no surface");
    return;
  }
  for (int y = 0; y < surface.height(); ++y) {
    uint8_t* row = surface.row(y);
    for (int i = 0; i < surface.pitch(); ++i) row[i] = static_cast<uint8_t>(i * 7 + y);
  }
  for (auto _ : state) {
    surface.palette().setColour(20, static_cast<uint32_t>(state.iterations()));
    benchmark::DoNotOptimize(surface.present(&handle));
  }
  state.SetItemsProcessed(state.iterations() * 640 * 400);
}
BENCHMARK(presentFullScreen)->Arg(8)->Arg(16)->Arg(24);

// A cleared screen with one band of varied rows (a line of text), as a
// palette fade presents it at each level.
void presentFlatScreen(benchmark::State& state) {
  vantor::platform::HeadlessWindow window;
  vantor::host::WindowHandle handle(window);
  vantor::platform::WindowParams params;
  Surface surface;
  if (!handle.create(params) ||
      !surface.create(&handle, 640, 400, static_cast<int>(state.range(0)), true, DepthRule::Keep16)) {
    state.SkipWithError("no window or surface");
    return;
  }
  for (int y = 180; y < 196; ++y) {
    uint8_t* row = surface.row(y);
    for (int i = 0; i < surface.pitch(); ++i) row[i] = static_cast<uint8_t>(i % 5 == 0 ? 15 : 0);
  }
  for (auto _ : state) {
    surface.palette().setColour(15, static_cast<uint32_t>(state.iterations()));
    benchmark::DoNotOptimize(surface.present(&handle));
  }
  state.SetItemsProcessed(state.iterations() * 640 * 400);
}
BENCHMARK(presentFlatScreen)->Arg(8)->Arg(24);

}  // namespace

BENCHMARK_MAIN();
