/*
 * Fills one table of function pointers for FreeType and one for fontconfig, through which the font
 * code calls them. Each accessor keeps its table in a function static, so the first call does the
 * loading, and the language makes concurrent first calls wait for it.
 */
#include "platform/freetype/freetype_library.h"

#include "platform/shared_library.h"

namespace vantor::platform {

const FreeTypeLibrary* freeTypeLibrary(std::string& error) {
  static const BoundLibrary<FreeTypeLibrary> loaded(VANTOR_FREETYPE_SONAME, [](void* handle, FreeTypeLibrary& library) {
    // Binding stops at the first symbol that fails, leaving the later pointers null. A function
    // added to the struct must be added to this chain too, or its pointer stays null although the
    // load succeeds.
    return bindFunction(handle, "FT_Init_FreeType", library.initFreeType) &&
           bindFunction(handle, "FT_Done_FreeType", library.doneFreeType) &&
           bindFunction(handle, "FT_New_Face", library.newFace) &&
           bindFunction(handle, "FT_Done_Face", library.doneFace) &&
           bindFunction(handle, "FT_Set_Pixel_Sizes", library.setPixelSizes) &&
           bindFunction(handle, "FT_Get_Char_Index", library.getCharIndex) &&
           bindFunction(handle, "FT_Load_Glyph", library.loadGlyph) &&
           bindFunction(handle, "FT_Render_Glyph", library.renderGlyph);
  });
  // Asked on every call, with that caller's `error`, while the static is constructed only once.
  return loaded.functions(error);
}

const FontconfigLibrary* fontconfigLibrary(std::string& error) {
  static const BoundLibrary<FontconfigLibrary> loaded(
      VANTOR_FONTCONFIG_SONAME, [](void* handle, FontconfigLibrary& library) {
        // The symbol names are plain strings, so the compiler does not notice one paired with the
        // wrong field.
        return bindFunction(handle, "FcInitLoadConfigAndFonts", library.initLoadConfigAndFonts) &&
               bindFunction(handle, "FcConfigDestroy", library.configDestroy) &&
               bindFunction(handle, "FcConfigSubstitute", library.configSubstitute) &&
               bindFunction(handle, "FcDefaultSubstitute", library.defaultSubstitute) &&
               bindFunction(handle, "FcFontMatch", library.fontMatch) &&
               bindFunction(handle, "FcFontList", library.fontList) &&
               bindFunction(handle, "FcFontSetDestroy", library.fontSetDestroy) &&
               bindFunction(handle, "FcObjectSetBuild", library.objectSetBuild) &&
               bindFunction(handle, "FcObjectSetDestroy", library.objectSetDestroy) &&
               bindFunction(handle, "FcPatternCreate", library.patternCreate) &&
               bindFunction(handle, "FcPatternDestroy", library.patternDestroy) &&
               bindFunction(handle, "FcPatternAddString", library.patternAddString) &&
               bindFunction(handle, "FcPatternGetString", library.patternGetString);
      });
  return loaded.functions(error);
}

}  // namespace vantor::platform
