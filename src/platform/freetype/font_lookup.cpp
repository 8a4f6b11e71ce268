#include "platform/freetype/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace vantor::platform {
namespace {

// The file of `family` when the match really is that family.
std::string matchFamily(FcConfig* config, const std::string& family) {
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return file;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match != nullptr) {
    bool sameFamily = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (family == reinterpret_cast<const char*>(name)) sameFamily = true;
    }
    FcChar8* path = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

std::string findByFileName(FcConfig* config, const std::string& fileName) {
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); ++i) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
    std::string candidate = reinterpret_cast<const char*>(path);
    size_t slash = candidate.rfind('/');
    if (candidate.substr(slash == std::string::npos ? 0 : slash + 1) == fileName) file = candidate;
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return file;
}

}  // namespace

std::string findFontFile(const std::vector<std::string>& families, const std::string& fallbackFile) {
  // Loading the configuration is most of a look-up's cost: it is loaded
  // once, by the first look-up, and kept for the process.
  struct Kept {
    ~Kept() {
      if (config != nullptr) FcConfigDestroy(config);
    }
    FcConfig* config = nullptr;
  };
  static std::mutex mutex;
  static Kept kept;
  std::lock_guard<std::mutex> lock(mutex);
  if (kept.config == nullptr) kept.config = FcInitLoadConfigAndFonts();
  FcConfig* config = kept.config;
  if (config == nullptr) return {};
  std::string file;
  for (const std::string& family : families) {
    file = matchFamily(config, family);
    if (!file.empty()) break;
  }
  if (file.empty() && !fallbackFile.empty()) file = findByFileName(config, fallbackFile);
  return file;
}

}  // namespace vantor::platform
