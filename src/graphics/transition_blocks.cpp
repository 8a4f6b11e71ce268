// Effects that uncover the destination in blocks, strips and staggered
// rows, and the mosaic.
#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/transition_player.h"

namespace vantor::graphics::effects {
namespace {

// A block's place within its cell, in pixels once it reaches copyBlocks; blocks16 first lists its
// offsets in whole blocks.
struct Offset {
  int x;
  int y;
};

// In every cell × cell square of the destination, the block × block block
// at `offset`, cut at the rectangle's edges; nothing presented.
void copyBlocks(EffectRun& run, int cell, int block, Offset offset) {
  // Starting at the offset and stepping by the cell reaches the same block of every cell. An
  // offset beyond a small rectangle simply copies nothing.
  for (int y = offset.y; y < run.rect.h; y += cell) {
    for (int x = offset.x; x < run.rect.w; x += cell) {
      run.copy(x, y, std::min(block, run.rect.w - x), std::min(block, run.rect.h - y), false);
    }
  }
}

// Blocks at a few offsets in turn, scheduled; the destination presented
// after the steps `presentAfter` says.
template <size_t N>
bool blockSteps(EffectRun& run, uint32_t stepTime, int cell, int block, const std::array<Offset, N>& offsets,
                bool (*presentAfter)(size_t step)) {
  // The stop flag is looked at before each step, so a stop leaves the blocks copied so far. The
  // wait also follows the last step, before true is returned.
  StepSchedule schedule(run.clock, stepTime);
  for (size_t i = 0; i < N; ++i) {
    if (run.stopped()) return false;
    copyBlocks(run, cell, block, offsets[i]);
    if (presentAfter(i)) run.presentDestination();
    schedule.wait();
  }
  return true;
}

bool everyStep(size_t) { return true; }
// Presents after steps 1 and 3, so two sets of blocks appear together and the last step is still
// shown.
bool oddSteps(size_t step) { return step % 2 == 1; }

}  // namespace

// The 16 offsets fill a 4 × 4 arrangement of 16-pixel blocks in each 64-pixel cell. The first
// eight have an even x + y and form a checkerboard, the other eight fill its gaps. {3, 1} becomes
// (48, 16). Together they cover the cell, so no full copy follows.
void blocks16(EffectRun& run, const EffectParams& params) {
  static constexpr std::array<Offset, 16> kOrder = {{{0, 0}, {2, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {1, 3}, {3, 3},
                                                     {1, 0}, {3, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {0, 3}, {2, 3}}};
  std::array<Offset, 16> offsets{};
  for (size_t i = 0; i < kOrder.size(); ++i) offsets[i] = {kOrder[i].x * 16, kOrder[i].y * 16};
  blockSteps(run, run.stepTime(20, params.stepTime), 64, 16, offsets, everyStep);
}

void grid(EffectRun& run, const EffectParams& params) {
  StepSchedule schedule(run.clock, run.stepTime(30, params.stepTime));
  const int w = run.rect.w;
  const int h = run.rect.h;
  // In each 64-pixel band two 4-pixel strips close in from the edges: n = 0 copies at 0 and 60, n
  // = 28 at 28 and 32. The eight steps cover the band completely.
  for (int n = 0; n <= 28; n += 4) {
    if (run.stopped()) return;
    for (int band = 0; band < w; band += 64) {
      for (int at : {band + n, band + 60 - n}) {
        // A band cut short by the edge may not contain its far strip: with w = 100 the second
        // band's strip at 124 is skipped.
        if (at < w) run.copy(at, 0, std::min(4, w - at), h, false);
      }
    }
    for (int band = 0; band < h; band += 64) {
      for (int at : {band + n, band + 60 - n}) {
        if (at < h) run.copy(0, at, w, std::min(4, h - at), false);
      }
    }
    run.presentDestination();
    schedule.wait();
  }
}

// The first two offsets lie on one diagonal of the cell and the last two on the other, so half the
// picture appears as a checkerboard before the gaps close.
void blocks4(EffectRun& run, const EffectParams& params) {
  static constexpr std::array<Offset, 4> kOffsets = {{{0, 0}, {4, 4}, {0, 4}, {4, 0}}};
  if (blockSteps(run, run.stepTime(80, params.stepTime), 8, 4, kOffsets, everyStep)) run.fullCopy();
}

// Uses the same blocks as blocks2 but shows them in two updates, while still waiting after all
// four steps.
void blocks2Half(EffectRun& run, const EffectParams& params) {
  static constexpr std::array<Offset, 4> kOffsets = {{{0, 0}, {2, 2}, {0, 2}, {2, 0}}};
  blockSteps(run, run.stepTime(80, params.stepTime), 4, 2, kOffsets, oddSteps);
}

void blocks2(EffectRun& run, const EffectParams& params) {
  static constexpr std::array<Offset, 4> kOffsets = {{{0, 0}, {2, 2}, {0, 2}, {2, 0}}};
  blockSteps(run, run.stepTime(80, params.stepTime), 4, 2, kOffsets, everyStep);
}

void staggeredRows(EffectRun& run, const EffectParams& params) {
  std::array<int, 16> cursors{};
  // Cursor j starts at −15j and moves 16 rows a pass, so it visits the rows that leave remainder j
  // when divided by 16, and no row is copied twice. It enters at row j on pass j: cursor 2 goes
  // −30, −14, 2.
  for (size_t j = 0; j < cursors.size(); ++j) cursors[j] = -15 * static_cast<int>(j);
  StepSchedule schedule(run.clock, run.stepTime(40, params.stepTime));
  for (;;) {
    if (run.stopped()) return;
    bool copied = false;
    for (int& row : cursors) {
      if (row >= 0 && row < run.rect.h) {
        run.copy(0, row, run.rect.w, 1);
        copied = true;
      }
      row += 16;
    }
    // The lowest row reached rises with every pass, so a pass that copies nothing means that all
    // rows are done.
    if (!copied) return;
    schedule.wait();
  }
}

void mosaic(EffectRun& run, const EffectParams& params) {
  ScreenSurface& screen = run.screen;
  const int bpp = screen.bytesPerPixel();
  LevelSchedule schedule(run.clock, run.stepTime(100, params.stepTime));
  for (int d = 8; d >= 1;) {
    if (run.stopped()) return;
    // The side falls from 81 pixels at d = 8 to 4 at d = 1. Late runs skip sizes, and the copy at
    // the end replaces the last mosaic with the real picture.
    const int side = (d + 1) * (d + 1);
    for (int by = 0; by < run.rect.h; by += side) {
      for (int bx = 0; bx < run.rect.w; bx += side) {
        uint8_t colour[4] = {};
        std::memcpy(colour, screen.pixelAddress(run.rect.sx + bx, run.rect.sy + by), static_cast<size_t>(bpp));
        const int bottom = std::min(by + side, run.rect.h);
        const int right = std::min(bx + side, run.rect.w);
        for (int y = by; y < bottom; ++y) {
          uint8_t* to = screen.pixelAddress(run.rect.dx + bx, run.rect.dy + y);
          for (int x = bx; x < right; ++x, to += bpp) std::memcpy(to, colour, static_cast<size_t>(bpp));
        }
      }
    }
    run.presentDestination();
    d -= schedule.advance();
  }
  if (!run.stopped()) run.fullCopy();
}

}  // namespace vantor::graphics::effects
