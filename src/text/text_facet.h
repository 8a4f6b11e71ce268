// The one font of the engine and the drawing of Shift-JIS text onto the
// game screen. It knows nothing of windows, lines or pages: callers give a
// position, a colour and a string, and it says how far the pen moved.
//
// Glyphs are monochrome: every glyph pixel is exactly the text colour (the
// palette index on 8-bit screens, drawn through the 1-bit glyph surface;
// the index's colour on 16- and 24-bit screens), with no background box
// and no anti-aliased edge. The em is the font size, the baseline lies
// round(size × 0.86) below the cell top, weights of 600 and above are
// emboldened. The pen advances by the nominal cell: half the font size
// (rounded down) for a one-byte character, the font size for a two-byte
// one, whatever the glyph measures. Nothing is presented here.
//
// The facet outlives the screens it draws on (the font description stays
// when the screen is re-created); every drawing operation is given the
// current GraphicsContext. Interpreter thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/font_rasterizer.h"
#include "platform/text_codec.h"
#include "text/font_description.h"
#include "text/glyph_cache.h"
#include "text/key_wait_marker.h"

namespace vantor::graphics {
class GraphicsContext;
}

namespace vantor::text {

class TextFacet {
 public:
  TextFacet(platform::FontRasterizer& fonts, platform::TextCodec& codec);

  // Makes the font from `description`; fontSize becomes its height. False
  // when the face it names cannot be opened (`error` says what to install).
  bool createFont(const FontDescription& description, std::string& error);
  bool createFont(const FontDescription& description) {
    std::string error;
    return createFont(description, error);
  }
  // At most 31 bytes of `name`; false (nothing changes) for an empty name.
  bool setFace(std::string_view name);
  // Height `h`, width 0; nothing happens when the height is already h.
  void setSize(int h);
  void setWeight(int weight);
  // Palette index of the text; on 16- and 24-bit screens its colour is
  // taken now.
  void setTextColour(graphics::GraphicsContext& context, uint8_t index);
  // Draws at the cell whose top-left corner is (x, y); returns the advance
  // in pixels. Pixels that would fall off the screen are not drawn.
  int drawString(graphics::GraphicsContext& context, int x, int y, std::string_view sjis);
  // Forgets the font (drawing then draws nothing until the next createFont).
  void releaseFont();
  // The font settings and the counts as at construction (the facet of a
  // game started anew); the glyphs already made stay cached.
  void reset();

  const FontDescription& fontDescription() const { return description_; }
  int fontSize() const { return fontSize_; }
  uint8_t textColour() const { return textColour_; }
  bool hasFont() const { return hasFont_; }
  // How often the font was made or remade, and strings drawn so far.
  int fontMakes() const { return fontMakes_; }
  uint64_t stringsDrawn() const { return stringsDrawn_; }
  const GlyphCache& glyphs() const { return glyphs_; }

  KeyWaitMarker& marker() { return marker_; }
  const KeyWaitMarker& marker() const { return marker_; }

 private:
  void remakeFont();
  GlyphKey currentKey() const;
  void drawCharacter(graphics::GraphicsContext& context, int x, int y, uint16_t code, int cell);
  void drawThroughGlyphSurface(graphics::GraphicsContext& context, int x, int y,
                               const platform::GlyphImage& glyph, int cell);
  void drawDirect(graphics::GraphicsContext& context, int x, int y, const platform::GlyphImage& glyph);

  platform::FontRasterizer& fonts_;
  FontDescription description_ = FontDescription::standard();
  bool hasFont_ = false;
  int fontSize_ = 32;
  uint8_t textColour_ = 255;
  uint8_t colourBytes_[3] = {0, 0, 0};  // the text colour as 16- or 24-bit pixel bytes
  int fontMakes_ = 0;
  uint64_t stringsDrawn_ = 0;
  GlyphCache glyphs_;
  KeyWaitMarker marker_;
};

// The face a font description names: "ＭＳ 明朝" is Mincho, any other
// name Gothic.
platform::FontFace faceOf(std::string_view faceName);

}  // namespace vantor::text
