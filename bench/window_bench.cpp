// What showing a frame costs in a real window: a changed 640 x 400 frame
// uploaded, scaled and presented, for each SDL renderer (opengl,
// opengles2, software), window scale 1 to 3 and both filters. Needs a
// display (run it under Xvfb); a renderer SDL cannot make is skipped.
// bench/side-by-side.sh measures the resident memory of a key wait with
// each of them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "platform/cp932_codec.h"
#include "platform/sdl/window.h"

namespace {

using namespace vantor::platform;

constexpr const char* kDrivers[] = {"opengl", "opengles2", "software"};

void BM_PresentChangedFrame(benchmark::State& state) {
  const char* driver = kDrivers[state.range(0)];
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  Cp932Codec codec;
  SdlWindowOptions options;
  options.scale = static_cast<int>(state.range(1));
  options.linearFilter = state.range(2) != 0;
  options.renderer = state.range(0) == 2 ? RendererChoice::Software : RendererChoice::Gpu;
  SdlWindow window(codec, options);
  if (!window.create(WindowParams{})) {
    state.SkipWithError("no window");
    return;
  }
  window.show();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window.renderer(), &info);
  if (std::string(info.name) != driver) {
    state.SkipWithError((std::string("SDL made ") + info.name).c_str());
    return;
  }
  uint32_t tick = 0;
  uint32_t colour = 0;
  for (auto _ : state) {
    Frame* frame = window.borrowFrame();
    if (frame != nullptr) {
      for (int y = 0; y < frame->height; y += 8) frame->pixels[static_cast<size_t>(y) * frame->pitch + (colour & 255)] = colour;
      window.returnFrame(frame);
    }
    ++colour;
    tick += SdlWindow::kMinPresentIntervalMs;
    window.presentIfNeeded(tick);
  }
  SDL_PumpEvents();
  state.SetLabel(std::string(driver) + " x" + std::to_string(options.scale) +
                 (options.linearFilter ? " linear" : " nearest"));
}
BENCHMARK(BM_PresentChangedFrame)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
