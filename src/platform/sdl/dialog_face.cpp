#include "platform/sdl/dialog_face.h"

#include <imgui_freetype.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/freetype/font_files.h"

namespace vantor::platform {

bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges) {
  const std::string file = resolveFontFile({"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}, "ipag.ttf");
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_ForceAutoHint;
  if (file.empty() || !std::ifstream(file, std::ios::binary).good()) return false;
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  return atlas.AddFontFromFileTTF(file.c_str(), size, &config, ranges) != nullptr;
}

namespace {

// Once built, an atlas needs none of its input: the face file it read
// whole (several megabytes) goes. A rebuild starts from the file again.
bool built(ImFontAtlas& atlas) {
  if (!atlas.Build()) return false;
  atlas.ClearInputData();
  return true;
}

}  // namespace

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
  if (built(atlas)) return true;
  if (!atlasWarned) {
    std::fprintf(stderr, "vantor36: warning: the dialog font atlas could not be built; using the default font\n");
  }
  atlasWarned = true;
  atlas.Clear();
  atlas.AddFontDefault();
  return built(atlas);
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
