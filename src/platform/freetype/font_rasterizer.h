// FontRasterizer on FreeType: the IPA faces found through fontconfig (or
// the files given), hinted by the auto-hinter and rendered monochrome.
// The same code serves both backends.
#pragma once

#include <array>
#include <string>

#include "platform/font_rasterizer.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace vantor::platform {

struct FreeTypeLibrary;

class FreeTypeRasterizer final : public FontRasterizer {
 public:
  // Empty names are looked up through fontconfig when first needed.
  FreeTypeRasterizer(std::string gothicFile, std::string minchoFile);
  ~FreeTypeRasterizer() override;
  FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
  FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

  bool openFace(FontFace face, std::string& error) override;
  bool renderGlyph(FontFace face, int em, bool bold, char32_t codePoint, GlyphImage& out) override;

 private:
  // A face's file is found (and checked) by openFace(); FreeType opens it
  // when the first glyph is drawn.
  struct Slot {
    std::string file;
    bool tried = false;
    std::string error;       // why the face cannot be had; "" while it can
    std::string unreadable;  // the error when FreeType cannot open the file
    bool loadTried = false;
    FT_FaceRec_* face = nullptr;
    int em = 0;
  };
  bool loadFace(Slot& slot);
  FT_FaceRec_* usableFace(FontFace face);

  const FreeTypeLibrary* ft_ = nullptr;  // loaded with the first face
  FT_LibraryRec_* library_ = nullptr;
  std::array<Slot, 2> slots_;
  bool fallbackReported_ = false;
};

}  // namespace vantor::platform
