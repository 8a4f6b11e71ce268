// Text output into a bitmap: monochrome glyphs of the two Japanese faces.
// The engine's "ＭＳ ゴシック" and "ＭＳ 明朝" are served by fonts of the
// system (IPA Gothic and IPA Mincho); --font-gothic and --font-mincho name
// other files. Used by the interpreter thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::platform {

enum class FontFace : uint8_t { Gothic = 0, Mincho = 1 };

// One glyph as 1-bit rows, placed against the top-left corner of its
// character cell (the pen position of text output).
struct GlyphImage {
  int left = 0;     // bitmap column 0, in pixels right of the cell's left edge
  int top = 0;      // bitmap row 0, in pixels below the cell's top edge
  int width = 0;    // pixels
  int height = 0;   // rows
  int pitch = 0;    // bytes per row
  int advance = 0;  // the face's own advance in whole pixels
  std::vector<uint8_t> bits;  // height × pitch bytes, leftmost pixel in the most significant bit

  bool bit(int x, int y) const {
    return (bits[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
  }
};

class FontRasterizer {
 public:
  static constexpr int kMaxEm = 1024;

  virtual ~FontRasterizer() = default;
  // Opens the face's file once. False, with `error` naming what to
  // install or pass, when it cannot be had.
  virtual bool openFace(FontFace face, std::string& error) = 0;
  // The glyph of a Unicode code point at an em of `em` pixels (1 to
  // kMaxEm), the baseline round(em × 0.86) below the cell top; `bold`
  // overstrikes it one pixel to the right (the faces have no bold form).
  // A face that cannot be opened falls back to Gothic; false (`out`
  // empty) when no face is available or `em` is out of range.
  virtual bool renderGlyph(FontFace face, int em, bool bold, char32_t codePoint, GlyphImage& out) = 0;
};

}  // namespace vantor::platform
