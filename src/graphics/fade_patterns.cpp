/*
 * Plans a pattern fade as a list of pattern and raster operation pairs, and supplies the 8 × 8
 * dither brushes that those pairs name. fadeIntermediateSteps takes its stride from fadeStepSize
 * and its operation from fadeOp, then walks the pattern numbers between the two ends; the closing
 * presentation comes separately from fadeFinalStep. fadeStepTime uses the same stride, so its
 * interval fits the planned steps. Nothing here keeps state.
 */
#include "graphics/fade_patterns.h"

namespace vantor::graphics {
namespace {

using PatternTable = std::array<std::array<uint16_t, 8>, kFadePatterns>;

// Going down the table, each pattern only clears bits of the one before it, so a pixel changes
// once in a fade whatever the stride.
constexpr PatternTable kPatterns = {{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF},
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
    {0x77, 0xFF, 0x55, 0xFF, 0x77, 0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF},
    {0x55, 0xBB, 0x55, 0xFF, 0x55, 0xBB, 0x55, 0xFF},
    {0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE},
    {0x55, 0xBB, 0x55, 0xAA, 0x55, 0xBB, 0x55, 0xAA},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x55, 0x22, 0x55, 0xAA, 0x55, 0x22, 0x55, 0xAA},
    {0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55, 0x88},
    {0x55, 0x22, 0x55, 0x00, 0x55, 0x22, 0x55, 0x00},
    {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00},
    {0x11, 0x00, 0x55, 0x00, 0x11, 0x00, 0x55, 0x00},
    {0x11, 0x00, 0x11, 0x00, 0x11, 0x00, 0x11, 0x00},
    {0x11, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
}};

// Fades to and from black show the screen through the pattern (AND);
// fades to and from white lay the pattern over it (OR).
RasterOp fadeOp(FadeKind kind) {
  return kind == FadeKind::OutToBlack || kind == FadeKind::InFromBlack ? RasterOp::PatternAndSource
                                                                       : RasterOp::PatternOrSource;
}

}  // namespace

const PatternTable& fadePatternTable() { return kPatterns; }

PatternBrush fadeBrush(int pattern) {
  PatternBrush brush;
  // Clamping keeps the lookup inside the table: the −1 of a plain-copy step reads the solid
  // pattern 0.
  const auto& rows = kPatterns[static_cast<size_t>(pattern < 0 ? 0 : pattern > 16 ? 16 : pattern)];
  for (size_t r = 0; r < 8; ++r) brush.rows[r] = static_cast<uint8_t>(rows[r] & 0xFF);
  return brush;
}

int fadeStepSize(uint32_t durationMs) {
  // The limits keep steps at least 133 ms apart: 2135 / 16, 1068 / 8 and 535 / 4 all come to 133.
  if (durationMs >= 2135) return 1;
  if (durationMs >= 1068) return 2;
  if (durationMs >= 535) return 4;
  return 8;
}

uint32_t fadeStepTime(uint32_t durationMs) {
  return durationMs / static_cast<uint32_t>(16 / fadeStepSize(durationMs));
}

std::vector<FadeStep> fadeIntermediateSteps(FadeKind kind, uint32_t durationMs) {
  std::vector<FadeStep> steps;
  if (durationMs == 0) return steps;
  const int b = fadeStepSize(durationMs);
  const RasterOp op = fadeOp(kind);
  // Darkening (out to black, in from white) walks the patterns up,
  // brightening walks them down.
  const bool upwards = kind == FadeKind::OutToBlack || kind == FadeKind::InFromWhite;
  if (upwards) {
    for (int k = b; k <= 15; k += b) steps.push_back({k, op});
  } else {
    // Both walks leave out the end patterns 0 and 16. A stride of 4 gives 4, 8, 12 upwards and 12,
    // 8, 4 here; a stride of 8 gives the single pattern 8.
    for (int k = 16 - b; k >= b; k -= b) steps.push_back({k, op});
  }
  return steps;
}

FadeStep fadeFinalStep(FadeKind kind) {
  switch (kind) {
    case FadeKind::OutToBlack: return {16, RasterOp::PatternAndSource};
    case FadeKind::OutToWhite: return {0, RasterOp::PatternOrSource};
    // Both fades in end on the plain picture, with no pattern over it.
    default: return {-1, RasterOp::SourceCopy};
  }
}

}  // namespace vantor::graphics
