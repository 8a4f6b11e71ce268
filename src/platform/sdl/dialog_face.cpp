#include "platform/sdl/dialog_face.h"

#include <imgui_freetype.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/freetype/font_files.h"
#include "platform/posix/mapped_file.h"

namespace vantor::platform {
namespace {

// The face file, mapped once for the whole run: every atlas of every
// window reads its glyphs from it, and only the pages they touch are read
// (the file is several megabytes; reading it whole for each atlas cost
// more than building the atlas).
const MappedFile* dialogFaceFile() {
  static std::once_flag once;
  static MappedFile file;
  static bool mapped = false;
  std::call_once(once, [] {
    const std::string path = resolveFontFile({"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}, "ipag.ttf");
    mapped = !path.empty() && file.open(path);
  });
  return mapped ? &file : nullptr;
}

}  // namespace

bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges) {
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_ForceAutoHint;
  const MappedFile* file = dialogFaceFile();
  if (file == nullptr || file->size() > static_cast<std::size_t>(INT_MAX)) return false;
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  config.FontDataOwnedByAtlas = false;  // the mapping outlives every atlas; nothing writes to it
  return atlas.AddFontFromMemoryTTF(const_cast<void*>(file->data()), static_cast<int>(file->size()), size, &config,
                                    ranges) != nullptr;
}

bool buildDialogAtlas(ImFontAtlas& atlas, float size, const ImWchar* ranges) {
  static bool faceWarned = false;
  static bool atlasWarned = false;
  atlas.Clear();
  if (!addDialogFace(atlas, size, ranges)) {
    if (!faceWarned) {
      std::fprintf(stderr, "vantor36: warning: no Japanese font for the dialogs (IPA Gothic not found); using the default font\n");
    }
    faceWarned = true;
    atlas.AddFontDefault();
  }
  if (atlas.Build()) return true;
  if (!atlasWarned) {
    std::fprintf(stderr, "vantor36: warning: the dialog font atlas could not be built; using the default font\n");
  }
  atlasWarned = true;
  atlas.Clear();
  atlas.AddFontDefault();
  return atlas.Build();
}

ImGuiContext* createDialogContext(float size, const ImWchar* ranges, int atlasWidth) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  if (context == nullptr) return nullptr;
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written into the game directory
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the cursor is the game's (its cursor table)
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.PopupRounding = 0.0f;
  if (atlasWidth > 0) io.Fonts->TexDesiredWidth = atlasWidth;
  const bool built = buildDialogAtlas(*io.Fonts, size, ranges);
  ImGui::SetCurrentContext(previous);
  if (built) return context;
  ImGui::DestroyContext(context);
  return nullptr;
}

}  // namespace vantor::platform
