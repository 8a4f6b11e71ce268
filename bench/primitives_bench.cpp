// The drawing primitives over the whole 640 × 400 screen at 16 and 24 bits
// (without presenting): fill, copy, alpha blend, stretch and flood fill.
#include <benchmark/benchmark.h>

#include "graphics/primitives.h"
#include "graphics/screen_surface.h"

namespace {

using namespace vantor::graphics;

constexpr int kWidth = 640;
constexpr int kHeight = 400;

// A screen of the benchmark's depth, twice the height so that copies and
// stretches have a source of their own below the visible part, with a
// pattern in its pixels and alpha plane.
bool makeScreen(benchmark::State& state, ScreenSurface& screen) {
  if (!screen.create(nullptr, kWidth, 2 * kHeight, static_cast<int>(state.range(0)), true, DepthRule::Keep16) ||
      !screen.allocateAlphaPlane()) {
    state.SkipWithError("no screen");
    return false;
  }
  for (int i = 0; i < 256; ++i) screen.palette().setRGB(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 7));
  for (int y = 0; y < screen.height(); ++y) {
    uint8_t* row = screen.row(y);
    for (int i = 0; i < screen.pitch(); ++i) row[i] = static_cast<uint8_t>(i * 7 + y);
    uint8_t* alpha = screen.alphaAt(0, y);
    for (int x = 0; x < kWidth; ++x) alpha[x] = static_cast<uint8_t>(x + y);
  }
  return true;
}

void fillBoxFullScreen(benchmark::State& state) {
  ScreenSurface screen;
  if (!makeScreen(state, screen)) return;
  int colour = 0;
  for (auto _ : state) {
    fillBox(screen, 0, 0, kWidth - 1, kHeight - 1, ++colour & 0xFF);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void copyRectFullScreen(benchmark::State& state) {
  ScreenSurface screen;
  if (!makeScreen(state, screen)) return;
  for (auto _ : state) {
    copyRect(screen, 0, 0, 0, kHeight, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void alphaCopyFullScreen(benchmark::State& state) {
  ScreenSurface screen;
  if (!makeScreen(state, screen)) return;
  for (auto _ : state) {
    alphaCopy(screen, 0, 0, 0, kHeight, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void stretchCopyFullScreen(benchmark::State& state) {
  ScreenSurface screen;
  if (!makeScreen(state, screen)) return;
  for (auto _ : state) {
    // A quarter of the screen below, doubled and mirrored into the visible part.
    benchmark::DoNotOptimize(stretchCopy(screen, 0, 0, kWidth, kHeight, 0, kHeight, kWidth / 2, kHeight / 2, kStretchMirror));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void floodFillFullScreen(benchmark::State& state) {
  ScreenSurface screen;
  if (!makeScreen(state, screen)) return;
  fillBox(screen, 0, 0, kWidth - 1, 2 * kHeight - 1, 1);
  // Walls across the visible part keep the fill to 640 × 400.
  fillBox(screen, 0, kHeight, kWidth - 1, kHeight, 3);
  int colour = 1;
  for (auto _ : state) {
    colour = colour == 1 ? 2 : 1;
    floodFill(screen, 320, 200, colour);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(fillBoxFullScreen)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyRectFullScreen)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(alphaCopyFullScreen)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(stretchCopyFullScreen)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(floodFillFullScreen)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
