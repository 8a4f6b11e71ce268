// The dither patterns of the pattern fades and the step plan of a fade on
// a 16- or 24-bit screen: which pattern each step shows, with which raster
// operation, and how far apart the steps are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace vantor::graphics {

// The four fades: out to black, in from black, out to white, in from white.
enum class FadeKind : uint8_t { OutToBlack = 0, InFromBlack = 1, OutToWhite = 2, InFromWhite = 3 };

inline constexpr int kFadePatterns = 17;

// Pattern k (0 to 16) has 64 − 4k bits set; row r in the low byte of word r.
const std::array<std::array<uint16_t, 8>, kFadePatterns>& fadePatternTable();
PatternBrush fadeBrush(int pattern);

// How many patterns a step moves on for a fade of `durationMs`: 1, 2, 4 or 8.
int fadeStepSize(uint32_t durationMs);
// The time between two steps: duration / (16 / step size).
uint32_t fadeStepTime(uint32_t durationMs);

// One presentation of a pattern fade; pattern −1 is a plain copy.
struct FadeStep {
  int pattern = -1;
  RasterOp op = RasterOp::SourceCopy;
};

// The intermediate steps of a fade (none for a duration of 0) and its
// final step, which runs even when the fade is stopped.
std::vector<FadeStep> fadeIntermediateSteps(FadeKind kind, uint32_t durationMs);
FadeStep fadeFinalStep(FadeKind kind);

}  // namespace vantor::graphics
