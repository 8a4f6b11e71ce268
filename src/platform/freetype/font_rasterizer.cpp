/*
 * Draws glyphs as one-bit images with FreeType, from two faces that each have a slot. openFace()
 * settles a slot's file once and remembers the outcome; loadFace() has FreeType open it, which for
 * a recognized font file waits until renderGlyph() asks usableFace() for the face. When the mincho
 * face cannot be had, the gothic one stands in for it. Both slots share one FreeType instance.
 */
#include "platform/freetype/font_rasterizer.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/freetype/font_files.h"
#include "platform/freetype/freetype_library.h"

namespace vantor::platform {
namespace {

struct FaceSource {
  const char* family;
  const char* localFamily;  // UTF-8
  const char* fileName;
  const char* package;
  const char* option;
};

// Indexed by FontFace, like slots_, so the order here, in the constructor and in the enum must
// agree.
constexpr FaceSource kSources[2] = {
    {"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "ipag.ttf", "fonts-ipafont-gothic",
     "--font-gothic"},
    {"IPAMincho", "IPA\xE6\x98\x8E\xE6\x9C\x9D", "ipam.ttf", "fonts-ipafont-mincho", "--font-mincho"},
};

// A file that starts as a TrueType or OpenType file (or a collection of
// them) does: its face is opened when the first glyph is drawn, not at
// start-up. Others are opened at once.
bool looksLikeFontFile(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return false;
  unsigned char tag[4] = {};
  const bool read = std::fread(tag, 1, sizeof tag, in) == sizeof tag;
  std::fclose(in);
  if (!read) return false;
  // Compared as four raw bytes, because the first tag contains zero bytes, where a string
  // comparison would stop.
  for (const char* known : {"\x00\x01\x00\x00", "OTTO", "true", "ttcf"}) {
    if (std::memcmp(tag, known, sizeof tag) == 0) return true;
  }
  return false;
}

// round(em × 0.86), whole pixels.
int baselineOf(int em) { return (em * 86 + 50) / 100; }

}  // namespace

FreeTypeRasterizer::FreeTypeRasterizer(std::string gothicFile, std::string minchoFile) {
  slots_[0].file = std::move(gothicFile);
  slots_[1].file = std::move(minchoFile);
}

FreeTypeRasterizer::~FreeTypeRasterizer() {
  for (Slot& slot : slots_) {
    if (slot.face != nullptr) ft_->doneFace(slot.face);
  }
  // The instance goes last: closing it first would free the faces too, and doneFace() would then
  // be given dead pointers.
  if (library_ != nullptr) ft_->doneFreeType(library_);
}

bool FreeTypeRasterizer::openFace(FontFace face, std::string& error) {
  Slot& slot = slots_[static_cast<size_t>(face)];
  if (!slot.tried) {
    slot.tried = true;
    const FaceSource& source = kSources[static_cast<size_t>(face)];
    // Noted before the look-up fills slot.file: advice to reinstall the package fits only a file
    // that was not named by the user.
    const bool given = !slot.file.empty();
    if (!given) slot.file = resolveFontFile({source.family, source.localFamily}, source.fileName);
    slot.unreadable = std::string("the font file ") + slot.file + " cannot be read" +
                      (given ? std::string() : std::string(": reinstall the package ") + source.package);
    if (slot.file.empty()) {
      slot.error = std::string("the font ") + source.family + " was not found: install the package " +
                   source.package + " or name a font file with " + source.option;
    } else if (!looksLikeFontFile(slot.file)) {
      // Whatever FreeType makes of it decides now, as for any face once.
      if (!loadFace(slot)) slot.error = slot.unreadable;
    }
  }
  // `error` is written only on failure. usableFace() may set slot.error later, after which this
  // reports failure for a face it had accepted before.
  if (!slot.error.empty()) error = slot.error;
  return slot.error.empty();
}

bool FreeTypeRasterizer::loadFace(Slot& slot) {
  if (slot.face != nullptr) return true;
  if (slot.loadTried) return false;
  // One attempt per slot, so a file FreeType rejects is not opened again for every glyph.
  slot.loadTried = true;
  if (ft_ == nullptr) {
    std::string error;
    ft_ = freeTypeLibrary(error);
    if (ft_ == nullptr) {
      slot.unreadable = "FreeType cannot be loaded: " + error;
      return false;
    }
  }
  if (library_ == nullptr && ft_->initFreeType(&library_) != 0) library_ = nullptr;
  // Face index 0 takes the first font of a collection.
  if (library_ == nullptr || ft_->newFace(library_, slot.file.c_str(), 0, &slot.face) != 0) slot.face = nullptr;
  return slot.face != nullptr;
}

FT_FaceRec_* FreeTypeRasterizer::usableFace(FontFace face) {
  std::string error;
  Slot& slot = slots_[static_cast<size_t>(face)];
  if (openFace(face, error)) {
    if (loadFace(slot)) return slot.face;
    // Its first bytes said font file; FreeType found otherwise. Said once.
    slot.error = slot.unreadable;
    error = slot.error;
    if (face == FontFace::Gothic) {
      std::fprintf(stderr, "vantor36: %s; no text can be drawn\n", error.c_str());
      return nullptr;
    }
  }
  if (face != FontFace::Gothic) {
    if (!fallbackReported_) {
      fallbackReported_ = true;
      std::fprintf(stderr, "vantor36: %s; IPAGothic is used instead\n", error.c_str());
    }
    if (openFace(FontFace::Gothic, error) && loadFace(slots_[0])) return slots_[0].face;
  }
  return nullptr;
}

bool FreeTypeRasterizer::renderGlyph(FontFace face, int em, bool bold, char32_t codePoint, GlyphImage& out) {
  out = GlyphImage{};
  if (em < 1 || em > kMaxEm) return false;
  FT_Face ftFace = usableFace(face);
  if (ftFace == nullptr) return false;
  // The face may be the gothic one standing in for mincho, so the slot is chosen by the face
  // returned, not by the one asked for. Otherwise the size would be remembered in the wrong slot.
  Slot& slot = slots_[ftFace == slots_[0].face ? 0 : 1];
  if (slot.em != em) {
    if (ft_->setPixelSizes(ftFace, 0, static_cast<FT_UInt>(em)) != 0) return false;
    // The pixel size is state of the face. It is noted only once set, so a failed change is tried
    // again.
    slot.em = em;
  }
  // A character the font lacks gives index 0, and the font's missing-glyph shape is drawn.
  const FT_UInt index = ft_->getCharIndex(ftFace, codePoint);
  if (ft_->loadGlyph(ftFace, index, FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT) != 0) return false;
  if (ft_->renderGlyph(ftFace->glyph, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_GlyphSlot glyph = ftFace->glyph;
  const FT_Bitmap& bitmap = glyph->bitmap;
  // The advance is in 1/64 pixel, and adding 32 rounds to the nearest: 500 becomes 532 >> 6 = 8.
  out.advance = static_cast<int>((glyph->advance.x + 32) >> 6);
  out.left = glyph->bitmap_left;
  // bitmap_top counts up from the baseline, `top` down from the top of the em: at em 16 the
  // baseline is (1376 + 50) / 100 = 14, so a bitmap_top of 12 gives 2.
  out.top = baselineOf(em) - glyph->bitmap_top;
  const int sourceWidth = static_cast<int>(bitmap.width);
  // Bold repeats each dot one pixel to the right and so needs one more column; a blank glyph stays
  // at width 0. The advance does not change.
  out.width = sourceWidth + (bold && sourceWidth > 0 ? 1 : 0);
  out.height = static_cast<int>(bitmap.rows);
  // Rows are padded to whole bytes: a width of 9 takes 2.
  out.pitch = (out.width + 7) / 8;
  out.bits.assign(static_cast<size_t>(out.pitch) * static_cast<size_t>(out.height), 0);
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0) return true;  // nothing drawable
  for (int y = 0; y < out.height; ++y) {
    const int rowStep = bitmap.pitch;
    // FreeType's rows may be padded differently from ours, so each side steps by its own pitch.
    const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * rowStep;
    uint8_t* target = out.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch);
    for (int x = 0; x < sourceWidth; ++x) {
      // The leftmost pixel is the high bit: x = 10 is byte 1, shift 5, mask 0x20.
      if (((source[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
      target[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      if (bold) target[(x + 1) / 8] |= static_cast<uint8_t>(0x80 >> ((x + 1) % 8));
    }
  }
  return true;
}

}  // namespace vantor::platform
