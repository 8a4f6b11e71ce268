// The 16-bit fades and cross-fades, and the immediate blends.
#include <algorithm>
#include <array>

#include "graphics/primitives.h"
#include "graphics/transition_pixels.h"
#include "graphics/transition_player.h"

namespace vantor::graphics {
namespace {

// Fills all 32 levels for the three channels. Darkening runs from all zero at level 0 to unchanged
// at level 31; whitening runs from unchanged at level 0 to each channel's maximum at level 31. A
// red value of 10 at level 15 becomes 150 / 31 = 4 when darkened and 10 + 315 / 31 = 20 when
// whitened.
FadeLevels makeLevels(bool whiten) {
  FadeLevels levels{};
  for (int k = 0; k < 32; ++k) {
    auto& level = levels[static_cast<size_t>(k)];
    auto fill = [&](int base, int max) {
      for (int v = 0; v <= max; ++v) {
        // The product is taken before the division, because k / 31 alone would be 0 at every level
        // below 31.
        level[static_cast<size_t>(base + v)] = static_cast<uint8_t>(whiten ? v + (max - v) * k / 31 : v * k / 31);
      }
    };
    fill(0, 31);
    fill(kGreenBase, 63);
    fill(kBlueBase, 31);
  }
  return levels;
}

}  // namespace

// The table is built on the first call and kept for later ones; the language makes that first
// build happen once even if threads race for it.
const FadeLevels& darkeningLevels() {
  static const FadeLevels levels = makeLevels(false);
  return levels;
}

const FadeLevels& whiteningLevels() {
  static const FadeLevels levels = makeLevels(true);
  return levels;
}

namespace effects {
namespace {

// Guards the routines that step two bytes a pixel; at other depths those effects return without
// drawing.
bool sixteenBit(const EffectRun& run) { return run.screen.depth() == 16; }

// D = S through one fade level.
void fadeLevel(EffectRun& run, const std::array<uint8_t, 128>& level) {
  // Each level is worked out from the source rectangle and not from the last level drawn, so
  // rounding does not build up as long as the two rectangles do not overlap.
  for (int y = 0; y < run.rect.h; ++y) {
    const uint8_t* from = run.screen.pixelAddress(run.rect.sx, run.rect.sy + y);
    uint8_t* to = run.screen.pixelAddress(run.rect.dx, run.rect.dy + y);
    for (int x = 0; x < run.rect.w; ++x, from += 2, to += 2) storePixel16(to, fadePixel565(level, loadPixel16(from)));
  }
  run.presentDestination();
}

// Levels from `first` towards `last` (either direction), skipping levels
// when late. False when stopped.
bool fadeLevels(EffectRun& run, const EffectParams& params, const FadeLevels& levels, int first, int last) {
  LevelSchedule schedule(run.clock, run.stepTime(50, params.stepTime));
  const int direction = last >= first ? 1 : -1;
  for (int k = first; direction > 0 ? k <= last : k >= last;) {
    if (run.stopped()) return false;
    fadeLevel(run, levels[static_cast<size_t>(k)]);
    // A late run can jump over `last`: from level 30 going up, an advance of 3 gives 33 and ends
    // the loop. Callers therefore draw the final picture themselves when this returns true.
    k += direction * schedule.advance();
  }
  return !run.stopped();
}

// Gives the fade-outs their exact end colour, whichever level was drawn last.
void fillDestination(EffectRun& run, uint16_t value) {
  for (int y = 0; y < run.rect.h; ++y) {
    uint8_t* to = run.screen.pixelAddress(run.rect.dx, run.rect.dy + y);
    for (int x = 0; x < run.rect.w; ++x, to += 2) storePixel16(to, value);
  }
  run.presentDestination();
}

// Blends one pixel at 8 bits a channel, for the cells of the mosaic cross-fade. The rows e and 255
// − e weigh source and saved pixel against each other, so one gains what the other loses.
uint16_t blend565(const BlendTable& table, int e, uint16_t source, uint16_t under) {
  const Rgb8 s = widen565(source);
  const Rgb8 d = widen565(under);
  const uint8_t* high = table.row(e);
  const uint8_t* low = table.row(255 - e);
  return narrow565({static_cast<uint8_t>(high[s.red] + low[d.red]), static_cast<uint8_t>(high[s.green] + low[d.green]),
                    static_cast<uint8_t>(high[s.blue] + low[d.blue])});
}

// D = T[e][S] + T[255 − e][saved D], pixel by pixel, through the level's
// products for every 5- and 6-bit channel value.
void blendRows(EffectRun& run, const BlendTable& table, int e) {
  // Working out the products once a level leaves only lookups and additions for each pixel. The
  // 5-bit tables serve red and blue, the 6-bit ones green.
  std::array<uint8_t, 32> highFive{}, lowFive{};
  std::array<uint8_t, 64> highSix{}, lowSix{};
  for (uint32_t v = 0; v < 64; ++v) {
    // Widening repeats the top bits at the bottom so the full range is reached: 63 becomes 252 | 3
    // = 255, where a plain shift would stop at 252.
    const auto six = static_cast<uint8_t>(v << 2 | v >> 4);
    highSix[v] = table.at(e, six);
    lowSix[v] = table.at(255 - e, six);
    if (v < 32) {
      const auto five = static_cast<uint8_t>(v << 3 | v >> 2);
      highFive[v] = table.at(e, five);
      lowFive[v] = table.at(255 - e, five);
    }
  }
  for (int y = 0; y < run.rect.h; ++y) {
    const uint8_t* from = run.screen.pixelAddress(run.rect.sx, run.rect.sy + y);
    const uint8_t* saved = run.background.savedRow(y);
    uint8_t* to = run.screen.pixelAddress(run.rect.dx, run.rect.dy + y);
    for (int x = 0; x < run.rect.w; ++x) {
      const uint16_t s = loadPixel16(from + 2 * x);
      const uint16_t d = loadPixel16(saved + 2 * x);
      // The sum is made at 8 bits and then cut to the channel's width. It has to stay within 255,
      // or the shifted value would run into the neighbouring channel.
      const uint32_t red = (highFive[s >> 11] + lowFive[d >> 11]) >> 3;
      const uint32_t green = (highSix[s >> 5 & 0x3F] + lowSix[d >> 5 & 0x3F]) >> 2;
      const uint32_t blue = (highFive[s & 0x1F] + lowFive[d & 0x1F]) >> 3;
      storePixel16(to + 2 * x, static_cast<uint16_t>(red << 11 | green << 5 | blue));
    }
  }
}

// The cell side of the mosaic cross-fade at level e.
int mosaicCell(int e) {
  // The side is a square number that grows to the middle of the fade and shrinks again: level 1
  // gives 3 × 3 = 9, level 127 gives 10 × 10 = 100, level 128 gives 81 and level 254 gives 4. It
  // never returns 1, so the mosaic always takes the cell path of crossFade.
  const int root = e <= 127 ? e / 16 + 3 : (255 - e) / 16 + 2;
  return root * root;
}

// Cross-fades from the saved destination to the source, level e from 1
// to 254; cells of `cellOf(e)` pixels take the blend at their top-left.
void crossFade(EffectRun& run, const EffectParams& params, uint32_t fallback, int (*cellOf)(int)) {
  if (!sixteenBit(run) || !run.screen.blendTable().present()) return;
  // The destination must be saved before the first level overwrites it, since every level blends
  // against the old picture. The run's rectangle is already cut to the screen, so the save trims
  // nothing more and saved row y matches row y of the rectangle.
  run.background.save(run.screen, run.rect.dx, run.rect.dy, run.rect.w, run.rect.h);
  const BlendTable& table = run.screen.blendTable();
  LevelSchedule schedule(run.clock, run.stepTime(fallback, params.stepTime));
  for (int e = 1; e <= 254;) {
    if (run.stopped()) return;
    const int cell = cellOf(e);
    // Cells of one pixel go through the per-level tables of blendRows, which is cheaper than a
    // full blend for each pixel.
    if (cell == 1) {
      blendRows(run, table, e);
      run.presentDestination();
      e += schedule.advance();
      continue;
    }
    for (int cy = 0; cy < run.rect.h; cy += cell) {
      // Cells at the right and bottom edges are cut to the rectangle; their colour still comes
      // from their top-left pixel, which lies inside it.
      const int bottom = std::min(cy + cell, run.rect.h);
      const uint8_t* sourceRow = run.screen.pixelAddress(run.rect.sx, run.rect.sy + cy);
      const uint8_t* savedRow = run.background.savedRow(cy);
      for (int cx = 0; cx < run.rect.w; cx += cell) {
        const uint16_t value = blend565(table, e, loadPixel16(sourceRow + cx * 2), loadPixel16(savedRow + cx * 2));
        const int right = std::min(cx + cell, run.rect.w);
        for (int y = cy; y < bottom; ++y) {
          uint8_t* to = run.screen.pixelAddress(run.rect.dx + cx, run.rect.dy + y);
          for (int x = cx; x < right; ++x, to += 2) storePixel16(to, value);
        }
      }
    }
    run.presentDestination();
    e += schedule.advance();
  }
  // The loop ends at level 254 or jumps past it when late, so the pure source is copied last. A
  // stopped run returns earlier and leaves the blend it had reached.
  run.fullCopy();
}

int singlePixel(int) { return 1; }

// Per-channel operation over D (and S) on 16- and 24-bit screens.
template <typename Channel>
void blendChannels(EffectRun& run, Channel channel) {
  const int depth = run.screen.depth();
  if (depth != 16 && depth != 24) return;
  for (int y = 0; y < run.rect.h; ++y) {
    const uint8_t* from = run.screen.pixelAddress(run.rect.sx, run.rect.sy + y);
    uint8_t* to = run.screen.pixelAddress(run.rect.dx, run.rect.dy + y);
    if (depth == 24) {
      // The three bytes of a pixel go through the same operation, so their channel order does not
      // matter.
      for (int x = 0; x < run.rect.w * 3; ++x) to[x] = channel(from[x], to[x]);
      continue;
    }
    for (int x = 0; x < run.rect.w; ++x, from += 2, to += 2) {
      // The operation works on 8-bit values, so 5-6-5 pixels are widened for it and narrowed
      // afterwards.
      const Rgb8 s = widen565(loadPixel16(from));
      const Rgb8 d = widen565(loadPixel16(to));
      storePixel16(to, narrow565({channel(s.red, d.red), channel(s.green, d.green), channel(s.blue, d.blue)}));
    }
  }
  run.presentDestination();
}

// Per-pixel operation of the 8-bit keyed effects, skipping the key colour.
template <typename Index>
void keyedIndices(EffectRun& run, int key, Index index) {
  // These operations act on the palette index itself, which only an 8-bit screen stores as its
  // pixel.
  if (run.screen.depth() != 8) return;
  const auto skip = static_cast<uint8_t>(key);
  for (int y = 0; y < run.rect.h; ++y) {
    const uint8_t* from = run.screen.pixelAddress(run.rect.sx, run.rect.sy + y);
    uint8_t* to = run.screen.pixelAddress(run.rect.dx, run.rect.dy + y);
    for (int x = 0; x < run.rect.w; ++x) {
      if (from[x] != skip) to[x] = index(from[x], to[x]);
    }
  }
  run.presentDestination();
}

}  // namespace

// Level 0 is black and level 31 the plain source; the full copy covers a late run that skipped
// level 31.
void fadeInBlack16(EffectRun& run, const EffectParams& params) {
  if (sixteenBit(run) && fadeLevels(run, params, darkeningLevels(), 0, 31)) run.fullCopy();
}
// Starts at 30 because whitening level 31 is plain white, and counts down to the unchanged source
// at level 0.
void fadeInWhite16(EffectRun& run, const EffectParams& params) {
  if (sixteenBit(run) && fadeLevels(run, params, whiteningLevels(), 30, 0)) run.fullCopy();
}
// Starts at 30 because darkening level 31 would show the source unchanged. The fill runs only if
// the fade was not stopped.
void fadeOutBlack16(EffectRun& run, const EffectParams& params) {
  if (sixteenBit(run) && fadeLevels(run, params, darkeningLevels(), 30, 0)) fillDestination(run, 0);
}
void fadeOutWhite16(EffectRun& run, const EffectParams& params) {
  if (sixteenBit(run) && fadeLevels(run, params, whiteningLevels(), 0, 31)) fillDestination(run, 0xFFFF);
}
void crossFade16(EffectRun& run, const EffectParams& params) { crossFade(run, params, 10, singlePixel); }
void mosaicCrossFade16(EffectRun& run, const EffectParams& params) { crossFade(run, params, 5, mosaicCell); }

// The destination's old value is ignored: each source channel is looked up in the row for the
// level.
void scaleBrightness(EffectRun& run, const EffectParams& params) {
  if (!run.screen.blendTable().present()) return;
  const uint8_t* level = run.screen.blendTable().row(params.level);
  blendChannels(run, [level](uint8_t source, uint8_t) { return level[source]; });
}

// The two rows are complementary: level 64 takes the source through row 64 and the destination
// through row 191.
void blendOver(EffectRun& run, const EffectParams& params) {
  if (!run.screen.blendTable().present()) return;
  const uint8_t* high = run.screen.blendTable().row(params.level);
  const uint8_t* low = run.screen.blendTable().row(255 - (params.level & 0xFF));
  blendChannels(run, [high, low](uint8_t source, uint8_t under) {
    return static_cast<uint8_t>(high[source] + low[under]);
  });
}

// Source 0x35 over 0x0F gives 0x3A. Running it again with the same source brings 0x0F back,
// provided the rectangles do not overlap.
void xorKeyed(EffectRun& run, const EffectParams& params) {
  keyedIndices(run, params.key, [](uint8_t source, uint8_t under) { return static_cast<uint8_t>(under ^ source); });
}

// The source picks the upper four bits and the destination keeps its lower four: 0x5A over 0x3C
// gives 0x5C.
void highNibbleKeyed(EffectRun& run, const EffectParams& params) {
  keyedIndices(run, params.key,
               [](uint8_t source, uint8_t under) { return static_cast<uint8_t>((source & 0xF0) | (under & 0x0F)); });
}

}  // namespace effects
}  // namespace vantor::graphics
