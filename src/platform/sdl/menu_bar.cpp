/*
 * Draws a menu bar with an ImGui context of its own and reports what the player picked. setMenu
 * converts the menu and collects its characters; bind then builds the context with a font atlas of
 * those characters, and does so again when the window, the renderer or the character set has
 * changed. Events go through take, which says whether the bar claims them, and draw lays out the
 * bar anew, leaving a pick for takeChoice. The context is made current only within a call, so that
 * other ImGui contexts are not disturbed.
 */
#include "platform/sdl/menu_bar.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>


#include "platform/sdl/dialog_face.h"

namespace vantor::platform {
namespace {

constexpr const char* kBarId = "###vantor-menu-bar";
constexpr float kFontSize = 16.0f;
constexpr int kFramesAfterInput = 3;  // a click is seen over two frames, its effect in the third
// The strip's own buttons, as the caption buttons of a window.
constexpr const char* kMinimizeLabel = " _ ##strip-minimize";
// ImGui shows only what stands before "##"; the rest keeps the identities apart.
constexpr const char* kRestoreLabel = "[ ]##strip-restore";
constexpr const char* kCloseLabel = " X ##strip-close";

// Makes `context` current for the life of the object.
class ContextScope {
 public:
  // Remembers the context in use, and the destructor puts it back on each way out of the scope.
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// Sets `y` only for pointer events. A wheel event's own x and y are scroll amounts, so the
// pointer's place is asked from SDL.
bool pointerEvent(const SDL_Event& event, int& y) {
  switch (event.type) {
    case SDL_MOUSEMOTION: y = event.motion.y; return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: y = event.button.y; return true;
    case SDL_MOUSEWHEEL: {
      int x = 0;
      SDL_GetMouseState(&x, &y);
      return true;
    }
    default: return false;
  }
}

}  // namespace

SdlMenuBar::~SdlMenuBar() { destroyContext(); }

// Converts an entry and, by recursion, those below it. Bytes reported as unconvertible become '?'.
SdlMenuBar::Entry SdlMenuBar::convert(const MenuEntry& entry) {
  Entry out;
  out.kind = entry.kind;
  out.command = entry.command;
  out.enabled = entry.enabled;
  std::string label = codec_.toUtf8(entry.label, [](std::string& text, uint8_t) { text += '?'; });
  // ImGui underlines no mnemonic letter: the '&' goes, the letter stays.
  for (char c : label) {
    if (c != '&') out.label += c;
  }
  // A new character makes the set outgrow the built atlas, so boundTo turns false and the next
  // bind rebuilds.
  glyphs_.add(out.label);
  for (const MenuEntry& child : entry.entries) out.entries.push_back(convert(child));
  return out;
}

void SdlMenuBar::setMenu(const Menu& menu) {
  bar_.clear();
  for (const MenuEntry& entry : menu) bar_.push_back(convert(entry));
  framesWanted_ = kFramesAfterInput;
}

// Cheap to call repeatedly: it returns at once while the context still fits. After a failed build,
// failed_ stops further attempts.
bool SdlMenuBar::bind(SDL_Window* window, SDL_Renderer* renderer) {
  if (window == nullptr || renderer == nullptr) return false;
  if (boundTo(window, renderer)) return true;
  destroyContext();
  if (failed_) return false;
  // Set after destroyContext, which clears both.
  window_ = window;
  renderer_ = renderer;
  if (!buildContext()) {
    failed_ = true;
    return false;
  }
  return true;
}

// A failure counts as ready, because another bind would not try again.
bool SdlMenuBar::ready(SDL_Window* window, SDL_Renderer* renderer) const {
  return failed_ || boundTo(window, renderer);
}

bool SdlMenuBar::boundTo(SDL_Window* window, SDL_Renderer* renderer) const {
  const bool glyphsBuilt = glyphs_.size() == builtGlyphs_;  // the set only grows
  return context_ != nullptr && window == window_ && renderer == renderer_ && glyphsBuilt;
}

void SdlMenuBar::unbind() { destroyContext(); }

bool SdlMenuBar::buildContext() {
  // Kept in a member because ImGui refers to the range array instead of copying it.
  ranges_ = glyphs_.ranges();
  builtGlyphs_ = glyphs_.size();
  context_ = createDialogContext(kFontSize, ranges_.data());
  if (context_ == nullptr) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowBorderSize = 0.0f;
  // The bar's window is exactly the bar (ImGui's windows are at least 32
  // pixels high otherwise).
  style.WindowMinSize = ImVec2(1.0f, 1.0f);
  // The unscaled style, from which draw derives each scale.
  baseStyle_ = std::make_shared<ImGuiStyle>(style);
  // No real scale equals 0, so the first draw applies its own.
  scale_ = 0.0f;

  bool ok = ImGui_ImplSDL2_InitForSDLRenderer(window_);
  if (ok && !ImGui_ImplSDLRenderer_Init(renderer_)) {
    // Takes the first backend down again, so that the context destroyed below has none attached.
    ImGui_ImplSDL2_Shutdown();
    ok = false;
  }
  ImGui::SetCurrentContext(previous);
  if (!ok) {
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }
  backendsUp_ = ok;
  return ok;
}

// The backends are shut down while their context exists and is current; only then is it destroyed.
// Does nothing without a context, so repeated calls do no harm.
void SdlMenuBar::destroyContext() {
  if (context_ == nullptr) return;
  {
    ContextScope scope(context_);
    if (backendsUp_) {
      ImGui_ImplSDLRenderer_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
  }
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  backendsUp_ = false;
  window_ = nullptr;
  renderer_ = nullptr;
  menuOpen_ = false;
}

// True means the event is the bar's and not the game's. With a bar height of 20, a press at y 12
// is taken and one at y 20 is not, unless a menu is open, which claims pointer and keys
// everywhere.
bool SdlMenuBar::take(const SDL_Event& event, int barHeight) {
  if (context_ == nullptr) return false;
  ContextScope scope(context_);
  int y = 0;
  bool taken = false;
  if (pointerEvent(event, y)) {
    // The pointer's moves always reach the bar (it highlights what it is
    // over); presses only when they are its own.
    taken = menuOpen_ || y < barHeight;
    if (taken || event.type == SDL_MOUSEMOTION) ImGui_ImplSDL2_ProcessEvent(&event);
  } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT) {
    taken = menuOpen_;
    // Keys are not passed to ImGui; Escape is only noted here, since menus can be closed only
    // within a frame, in draw.
    if (taken && event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) closeMenus_ = true;
  } else if (event.type == SDL_WINDOWEVENT) {
    ImGui_ImplSDL2_ProcessEvent(&event);
  }
  if (taken || menuOpen_) framesWanted_ = kFramesAfterInput;
  return taken;
}

// Hands a choice out once; it is empty until the next pick.
std::optional<StripChoice> SdlMenuBar::takeChoice() {
  std::optional<StripChoice> choice = choice_;
  choice_.reset();
  return choice;
}

// Recurses into a submenu only while it is open, the one case in which BeginMenu returns true and
// EndMenu is due.
void SdlMenuBar::drawEntries(const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Separator: ImGui::Separator(); break;
      case MenuEntry::Kind::Popup:
        if (ImGui::BeginMenu(entry.label.c_str(), entry.enabled)) {
          drawEntries(entry.entries);
          ImGui::EndMenu();
        }
        break;
      case MenuEntry::Kind::Item:
        if (ImGui::MenuItem(entry.label.c_str(), nullptr, false, entry.enabled)) {
          choice_ = StripChoice{StripChoice::Kind::Command, entry.command};
        }
        break;
    }
  }
}

void SdlMenuBar::draw(float scale, int offset, bool strip) {
  if (context_ == nullptr) return;
  ContextScope scope(context_);
  if (scale != scale_) {
    scale_ = scale;
    // ScaleAllSizes multiplies the sizes in place, so each change starts from the base style;
    // going from 2 to 3 would otherwise give 6.
    ImGui::GetStyle() = *baseStyle_;
    ImGui::GetStyle().ScaleAllSizes(scale);
    ImGui::GetIO().FontGlobalScale = scale;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  if (closeMenus_) {
    // Escape: the open menus close as a click elsewhere closes them.
    ImGui::ClosePopupsOverWindow(nullptr, false);
    closeMenus_ = false;
  }
  ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(offset)));
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, static_cast<float>(kHeight) * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  if (ImGui::Begin(kBarId, nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoBringToFrontOnFocus |
                       ImGuiWindowFlags_NoScrollWithMouse)) {
    if (ImGui::BeginMenuBar()) {
      drawEntries(bar_);
      if (strip) {
        // Each button gets the width of the restore label plus spacing. At width 40 in a 640 pixel
        // display, the three start at 520.
        const float width = ImGui::CalcTextSize(kRestoreLabel, nullptr, true).x + 2.0f * ImGui::GetStyle().ItemSpacing.x;
        ImGui::SetCursorPosX(io.DisplaySize.x - 3.0f * width);
        if (ImGui::MenuItem(kMinimizeLabel)) choice_ = StripChoice{StripChoice::Kind::Minimize, 0};
        if (ImGui::MenuItem(kRestoreLabel)) choice_ = StripChoice{StripChoice::Kind::Restore, 0};
        if (ImGui::MenuItem(kCloseLabel)) choice_ = StripChoice{StripChoice::Kind::Close, 0};
      }
      ImGui::EndMenuBar();
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
  // Read after the menus are laid out; take goes by this value until the next draw.
  menuOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  // Counts down the redraws that an input or a new menu asked for.
  if (framesWanted_ > 0) --framesWanted_;
}

}  // namespace vantor::platform
