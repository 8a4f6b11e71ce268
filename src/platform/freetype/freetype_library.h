// FreeType and fontconfig, opened the first time a face is looked up or
// opened: a run that draws no text before its first command (every
// headless run's start) maps neither of them nor what they bring (PNG and
// Brotli decoders, the XML parser) at start-up.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace vantor::platform {

struct FreeTypeLibrary {
  decltype(&::FT_Init_FreeType) initFreeType = nullptr;
  decltype(&::FT_Done_FreeType) doneFreeType = nullptr;
  decltype(&::FT_New_Face) newFace = nullptr;
  decltype(&::FT_Done_Face) doneFace = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&::FT_Get_Char_Index) getCharIndex = nullptr;
  decltype(&::FT_Load_Glyph) loadGlyph = nullptr;
  decltype(&::FT_Render_Glyph) renderGlyph = nullptr;
};

struct FontconfigLibrary {
  decltype(&::FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
  decltype(&::FcConfigDestroy) configDestroy = nullptr;
  decltype(&::FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&::FcFontMatch) fontMatch = nullptr;
  decltype(&::FcFontList) fontList = nullptr;
  decltype(&::FcFontSetDestroy) fontSetDestroy = nullptr;
  decltype(&::FcObjectSetBuild) objectSetBuild = nullptr;
  decltype(&::FcObjectSetDestroy) objectSetDestroy = nullptr;
  decltype(&::FcPatternCreate) patternCreate = nullptr;
  decltype(&::FcPatternDestroy) patternDestroy = nullptr;
  decltype(&::FcPatternAddString) patternAddString = nullptr;
  decltype(&::FcPatternGetString) patternGetString = nullptr;
};

// Each library's functions, loaded once per process; null when it cannot
// be loaded, with the reason in `error`.
const FreeTypeLibrary* freeTypeLibrary(std::string& error);
const FontconfigLibrary* fontconfigLibrary(std::string& error);

}  // namespace vantor::platform
