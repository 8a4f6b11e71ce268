#include "platform/sdl/dialog_face.h"

#include <fcntl.h>
#include <imgui_freetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/freetype/font_files.h"

namespace vantor::platform {

namespace {

// The face file, mapped read-only once per process and kept: FreeType reads
// only the tables and glyphs an atlas needs from it. Reading the file whole
// (several megabytes, for the few characters of a menu bar) made the frame
// after the first wait.
struct MappedFace {
  std::string file;
  void* data = nullptr;
  size_t size = 0;
};

const MappedFace* mappedFace(const std::string& file) {
  static std::mutex lock;
  static MappedFace face;
  std::lock_guard<std::mutex> hold(lock);
  if (face.data != nullptr && face.file == file) return &face;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  void* data = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= INT_MAX) {
    data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (data == MAP_FAILED) return nullptr;
  // A face file found anew (fonts changed while running) gets a mapping of
  // its own; the earlier one stays, as an atlas may be reading it.
  face = MappedFace{file, data, static_cast<size_t>(st.st_size)};
  return &face;
}

}  // namespace

bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges) {
  const std::string file = resolveFontFile({"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"}, "ipag.ttf");
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_Monochrome | ImGuiFreeTypeBuilderFlags_ForceAutoHint;
  const MappedFace* face = file.empty() ? nullptr : mappedFace(file);
  if (face == nullptr) return false;
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  // Added as the atlas's own, ImGui takes the data as it is (data it does
  // not own it copies whole first); owned no longer, it never frees it.
  config.FontDataOwnedByAtlas = true;
  if (atlas.AddFontFromMemoryTTF(face->data, static_cast<int>(face->size), size, &config, ranges) == nullptr) {
    return false;
  }
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return true;
}

namespace {

// Once built, an atlas needs none of its input and keeps no pointer into
// the face file. A rebuild adds the face again.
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
