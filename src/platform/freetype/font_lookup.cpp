/*
 * Asks fontconfig for a font file in two steps: the families in the caller's order, each accepted
 * only when the match bears that very name, then a search of the installed fonts by file name. The
 * library and its configuration sit in function statics behind one mutex, which is held for the
 * whole look-up, so concurrent callers take turns.
 */
#include "platform/freetype/font_lookup.h"

#include <cstdio>
#include <mutex>

#include "platform/freetype/freetype_library.h"

namespace vantor::platform {
namespace {

// The file of `family` when the match really is that family.
std::string matchFamily(const FontconfigLibrary& fc, FcConfig* config, const std::string& family) {
  std::string file;
  FcPattern* pattern = fc.patternCreate();
  if (pattern == nullptr) return file;
  fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc.configSubstitute(config, pattern, FcMatchPattern);
  fc.defaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.fontMatch(config, pattern, &result);
  if (match != nullptr) {
    bool sameFamily = false;
    FcChar8* name = nullptr;
    // fontMatch() offers the nearest font even when the family is absent, so the names are
    // checked. A font can carry several family names, such as an English and a localized one, so
    // the index runs until fontconfig has no more.
    for (int i = 0; fc.patternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (family == reinterpret_cast<const char*>(name)) sameFamily = true;
    }
    FcChar8* path = nullptr;
    if (sameFamily && fc.patternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      // The string belongs to `match`, so it is copied before the pattern is destroyed.
      file = reinterpret_cast<const char*>(path);
    }
    fc.patternDestroy(match);
  }
  fc.patternDestroy(pattern);
  return file;
}

std::string findByFileName(const FontconfigLibrary& fc, FcConfig* config, const std::string& fileName) {
  std::string file;
  FcPattern* pattern = fc.patternCreate();
  FcObjectSet* objects = fc.objectSetBuild(FC_FILE, nullptr);
  // An empty pattern sets no condition, so every font of the configuration is listed, with its
  // file path as the only property.
  FcFontSet* fonts = pattern != nullptr && objects != nullptr ? fc.fontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); ++i) {
    FcChar8* path = nullptr;
    if (fc.patternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
    std::string candidate = reinterpret_cast<const char*>(path);
    size_t slash = candidate.rfind('/');
    // The whole last component must be equal, case included: "/fonts/ipag.ttf" matches "ipag.ttf",
    // "/fonts/xipag.ttf" does not.
    if (candidate.substr(slash == std::string::npos ? 0 : slash + 1) == fileName) file = candidate;
  }
  if (fonts != nullptr) fc.fontSetDestroy(fonts);
  if (objects != nullptr) fc.objectSetDestroy(objects);
  if (pattern != nullptr) fc.patternDestroy(pattern);
  return file;
}

}  // namespace

std::string findFontFile(const std::vector<std::string>& families, const std::string& fallbackFile) {
  // Loading the configuration is most of a look-up's cost: it is loaded
  // once, by the first look-up, and kept for the process.
  struct Kept {
    ~Kept() {
      if (config != nullptr) fc->configDestroy(config);
    }
    const FontconfigLibrary* fc = nullptr;
    FcConfig* config = nullptr;
  };
  static std::mutex mutex;
  static Kept kept;
  static bool unloadableReported = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (kept.fc == nullptr) {
    std::string error;
    kept.fc = fontconfigLibrary(error);
    if (kept.fc == nullptr) {
      if (!unloadableReported) std::fprintf(stderr, "vantor36: fonts cannot be looked up: %s\n", error.c_str());
      unloadableReported = true;
      return {};
    }
  }
  const FontconfigLibrary& fc = *kept.fc;
  // A configuration that could not be loaded stays null, so the next look-up tries again.
  if (kept.config == nullptr) kept.config = fc.initLoadConfigAndFonts();
  FcConfig* config = kept.config;
  if (config == nullptr) return {};
  std::string file;
  for (const std::string& family : families) {
    file = matchFamily(fc, config, family);
    if (!file.empty()) break;
  }
  if (file.empty() && !fallbackFile.empty()) file = findByFileName(fc, config, fallbackFile);
  return file;
}

}  // namespace vantor::platform
