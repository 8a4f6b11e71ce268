#include "platform/sdl/dialog_face.h"

#include <imgui_freetype.h>

#include <fstream>
#include <string>

#include "platform/freetype/font_lookup.h"

namespace vantor::platform {

bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges) {
  const std::string file = findFontFile({"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}, "ipag.ttf");
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_ForceAutoHint;
  if (file.empty() || !std::ifstream(file, std::ios::binary).good()) return false;
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  return atlas.AddFontFromFileTTF(file.c_str(), size, &config, ranges) != nullptr;
}

}  // namespace vantor::platform
