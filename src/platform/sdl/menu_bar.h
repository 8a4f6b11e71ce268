// The main window's menu drawn with Dear ImGui: the bar above the game
// image of the framed window, and the strip that slides in at the top of
// the desktop in full screen. It has an ImGui context and font atlas of its
// own (the labels' characters only), bound to the game window's renderer
// for as long as that lives, so that the dialogs' context is left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/sdl/glyph_ranges.h"
#include "platform/text_codec.h"

struct ImGuiContext;
struct ImGuiStyle;
struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace vantor::platform {

class SdlMenuBar {
 public:
  // The bar's height at scale 1, in output pixels: a line of the 16-pixel
  // face and the frame padding above and below it.
  static constexpr int kHeight = 22;

  explicit SdlMenuBar(TextCodec& codec) : codec_(codec) {}
  ~SdlMenuBar();
  SdlMenuBar(const SdlMenuBar&) = delete;
  SdlMenuBar& operator=(const SdlMenuBar&) = delete;

  // The menu to show (labels converted, '&' dropped); the strip's own
  // buttons (minimise, restore, close) are shown when `strip` is set.
  void setMenu(const Menu& menu);
  // Ready to draw into this window and renderer (set up again when they
  // changed); false when ImGui cannot run. `unbind` before the renderer goes.
  bool bind(SDL_Window* window, SDL_Renderer* renderer);
  void unbind();
  // bind() has nothing to set up for this window and renderer (or cannot
  // ever): it returns at once.
  bool ready(SDL_Window* window, SDL_Renderer* renderer) const;

  // Hands an input event to the bar. True when the bar takes it: a pointer
  // event over the bar (its top `barHeight` window pixels), or any pointer
  // or key event while one of its menus is open.
  bool take(const SDL_Event& event, int barHeight);
  // A menu of the bar is open (it needs drawing at every event).
  bool menuOpen() const { return menuOpen_; }
  // The bar has frames to draw: a click is seen over two frames, a new
  // label must be shown.
  bool wantsFrames() const { return framesWanted_ > 0; }

  // Draws the bar at the top of the output, `offset` pixels down (negative
  // while the strip slides in), with an open menu over the image. The
  // renderer's target is drawn into; nothing is presented.
  void draw(float scale, int offset, bool strip);
  // What was chosen since the last call.
  std::optional<StripChoice> takeChoice();

 private:
  struct Entry {
    MenuEntry::Kind kind = MenuEntry::Kind::Item;
    uint32_t command = 0;
    std::string label;  // UTF-8, unique within its menu
    bool enabled = true;
    std::vector<Entry> entries;
  };
  Entry convert(const MenuEntry& entry);
  void drawEntries(const std::vector<Entry>& entries);
  // A context is set up for this window and renderer, with every glyph.
  bool boundTo(SDL_Window* window, SDL_Renderer* renderer) const;
  bool buildContext();
  void destroyContext();

  TextCodec& codec_;
  std::vector<Entry> bar_;
  GlyphSet glyphs_;         // the labels' characters
  size_t builtGlyphs_ = 0;  // glyphs_.size() when the atlas was built
  std::vector<uint16_t> ranges_;
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool failed_ = false;
  bool menuOpen_ = false;
  bool backendsUp_ = false;
  bool closeMenus_ = false;
  int framesWanted_ = 0;
  float scale_ = 0.0f;  // the scale the style was made for; none yet
  std::shared_ptr<ImGuiStyle> baseStyle_;  // shared: the type is complete only in the .cpp
  std::optional<StripChoice> choice_;
};

}  // namespace vantor::platform
