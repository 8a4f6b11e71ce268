/*
 * Shows message boxes drawn with ImGui and blocks until one is answered. messageBox converts the
 * text, registers its characters, makes sure the context and the atlas are ready, and then runs
 * the box over the game window if that is shown, else in a window of its own. Both ways meet in
 * runModal, which alternates between drawFrame and the SDL event queue. SDL's own message box
 * stands in when ImGui or a renderer cannot be had. The context, its base style and the glyph set
 * are kept from one box to the next, and beginOverGame, presentOverGame and endOverGame lend the
 * same set-up to other dialogs over the game image.
 */
#include "platform/sdl/dialogs.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "platform/sdl/dialog_face.h"
#include "platform/signals.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/utf8.h"

namespace vantor::platform {
namespace {

// ImGui hashes a label from its "###" on, so the window keeps one identity whatever caption stands
// before it.
constexpr const char* kBoxId = "###vantor-box";
constexpr const char* kOwnBoxId = "###vantor-own-box";
constexpr int kModalWaitMs = 16;    // a frame while ImGui settles
constexpr int kIdleWaitMs = 200;    // else until an event (a changed game frame posts one), signals seen
constexpr int kSettleFrames = 3;    // auto-sized windows find their size in the first frames
constexpr int kFramesAfterInput = 2;
constexpr float kButtonWidth = 88.0f;
constexpr float kMinBoxWidth = 240.0f;
constexpr float kMaxWrapWidth = 420.0f;
constexpr float kDetailScale = 0.85f;  // the detail line, in smaller type
constexpr uint8_t kDimAlpha = 112;  // the game image behind a box, darkened (fixed, not animated)
constexpr int kOwnWindowMaxHeight = 720;

// The answer for Escape, a closed window, a pending signal or a failed system box: No where there
// is a choice, else the single answer the box has.
BoxAnswer cancelAnswer(BoxButtons buttons) { return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok; }

// The buttons of a box, labelled as on a Japanese desktop, first the
// default one.
struct BoxButton {
  const char* label;  // UTF-8
  BoxAnswer answer;
};
// The labels every box and dialog may show, in the atlas from the start.
constexpr const char* kFixedLabels =
    "\xE3\x81\xAF\xE3\x81\x84(Y)\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88(N)"  // はい(Y) いいえ(N)
    "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"         // キャンセル
    "\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x9D\xEF\xBD\xBE\xEF\xBE\x99";      // ｷｬﾝｾﾙ
constexpr BoxButton kOkButtons[] = {{"OK", BoxAnswer::Ok}};
constexpr BoxButton kYesNoButtons[] = {{"\xE3\x81\xAF\xE3\x81\x84(Y)", BoxAnswer::Yes},            // はい(Y)
                                       {"\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88(N)", BoxAnswer::No}};  // いいえ(N)

int buttonCount(BoxButtons buttons) { return buttons == BoxButtons::YesNo ? 2 : 1; }
// Index 0 is the default button. The system box does not use this table; it has labels of its own.
const BoxButton& buttonAt(BoxButtons buttons, int index) {
  return buttons == BoxButtons::YesNo ? kYesNoButtons[index % 2] : kOkButtons[0];
}

// The keys of a box: Y and N answer, Tab and the arrows move between the
// buttons, Enter (and Space) press the one that has the focus, Escape
// cancels.
std::optional<BoxAnswer> boxKey(SDL_Keycode key, uint16_t mod, BoxButtons buttons, int& focus) {
  // A returned answer closes the box; nullopt leaves it open, perhaps with the focus moved.
  const int count = buttonCount(buttons);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return buttonAt(buttons, focus).answer;
    case SDLK_ESCAPE: return cancelAnswer(buttons);
    // In a box with just OK, Y and N fall through to nullopt and the box stays.
    case SDLK_y:
      if (buttons == BoxButtons::YesNo) return BoxAnswer::Yes;
      break;
    case SDLK_n:
      if (buttons == BoxButtons::YesNo) return BoxAnswer::No;
      break;
    // Adding count - 1 steps back without going below zero: with two buttons and focus 0,
    // Shift+Tab gives (0 + 1) % 2 = 1. With one button the result stays 0.
    case SDLK_TAB: focus = (focus + ((mod & KMOD_SHIFT) != 0 ? count - 1 : 1)) % count; break;
    case SDLK_RIGHT:
    case SDLK_DOWN: focus = (focus + 1) % count; break;
    case SDLK_LEFT:
    case SDLK_UP: focus = (focus + count - 1) % count; break;
    default: break;
  }
  return std::nullopt;
}

// "##" in a title would hide the rest of it from the title bar.
std::string visibleTitle(const std::string& title) {
  std::string out;
  for (char c : title) {
    // A space goes between two neighbouring marks, so "a##b" becomes "a# #b" and "###" becomes "#
    // # #". The identifier is appended after this, or it would be broken up too.
    if (c == '#' && !out.empty() && out.back() == '#') out += ' ';
    out += c;
  }
  return out;
}

// When ImGui cannot run at all: SDL's own box, else the safe answer.
BoxAnswer systemBox(const std::string& caption, const std::string& text, BoxButtons buttons) {
  // The numbers are the ids SDL reports back: 1 for the agreeing button, 0 for No.
  SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = buttons == BoxButtons::YesNo ? 2 : 1;
  data.buttons = buttons == BoxButtons::YesNo ? yesNo : ok;
  int pressed = -1;
  // pressed stays negative when the box is closed without a button, which counts as cancelling, as
  // does a box that could not be shown.
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return cancelAnswer(buttons);
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  return pressed == 1 ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace

SdlDialogs::SdlDialogs(SdlWindow& window, SdlEventPump& pump, TextCodec& codec, Files& files)
    : window_(window), pump_(pump), codec_(codec), files_(files) {}

SdlDialogs::~SdlDialogs() {
  if (context_ != nullptr) ImGui::DestroyContext(context_);
}

BoxAnswer SdlDialogs::messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                                 BoxButtons buttons) {
  return messageBox(sjisText, sjisCaption, buttons, std::string());
}

BoxAnswer SdlDialogs::messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                                 BoxButtons buttons, const std::string& detail) {
  auto question = [](std::string& out, uint8_t) { out += '?'; };
  Box box;
  box.caption = sjisCaption ? codec_.toUtf8(*sjisCaption, question) : std::string("Error");
  box.text = codec_.toUtf8(sjisText, question);
  box.detail = detail;
  box.buttons = buttons;
  // The characters are registered before the context is made, so a first box has them in its first
  // atlas; for later boxes refreshAtlas sees that the set has grown.
  needGlyphs(box.caption);
  needGlyphs(box.text);
  needGlyphs(box.detail);
  // The system box has one text field, so the detail goes below the message after an empty line.
  if (!ensureContext()) return systemBox(box.caption, detail.empty() ? box.text : box.text + "\n\n" + detail, buttons);
  refreshAtlas();
  if (window_.shown()) return showInGameWindow(box);
  return showInOwnWindow(box);
}

bool SdlDialogs::ensureContext() {
  if (context_ != nullptr) return true;
  // A failure is remembered, so the set-up is tried once and later boxes go straight to the
  // fallback.
  if (contextFailed_) return false;
  glyphs_.add(kFixedLabels);
  // The atlas keeps a pointer to the ranges, so they live in a member and not in a local.
  ranges_ = glyphs_.ranges();
  builtGlyphs_ = glyphs_.size();
  context_ = createDialogContext(kFontSize, ranges_.data(), kAtlasWidth);
  if (context_ == nullptr) {
    contextFailed_ = true;
    return false;
  }
  // createDialogContext puts the previous context back, so ours has to be made current before its
  // style is touched.
  ImGui::SetCurrentContext(context_);
  ImGuiStyle& style = ImGui::GetStyle();
  // The dimming behind a modal fades in over time; we dim with a fixed
  // shade ourselves, so that every frame of a box looks the same.
  style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
  // This unscaled copy is where useScale starts each time. It is taken after the dim colour is
  // cleared, or the next useScale would bring ImGui's own dimming back.
  baseStyle_ = std::make_unique<ImGuiStyle>(style);
  return true;
}

void SdlDialogs::needGlyphs(std::string_view utf8) { glyphs_.add(utf8); }

// Tells whether the text can be drawn from the atlas as it is now, without a rebuild. The caller's
// ImGui context is put back before returning.
bool SdlDialogs::atlasHolds(std::string_view utf8) const {
  if (context_ == nullptr) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  bool holds = !atlas.Fonts.empty();
  size_t at = 0;
  char32_t c = 0;
  while (holds && nextUtf8(utf8, at, c)) {
    // Control characters such as line breaks need no glyph. Anything above 0xFFFF counts as
    // missing, and the lookup without fallback keeps the substitute glyph from passing as a match.
    if (c >= 0x20 && (c > 0xFFFF || atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)) holds = false;
  }
  ImGui::SetCurrentContext(previous);
  // Decoding that stopped short of the end means part of the text was not checked, so the answer
  // is false.
  return holds && at == utf8.size();
}

void SdlDialogs::refreshAtlas() {
  // Comparing the counts is enough to notice new characters, and makes the call cheap when there
  // are none.
  if (context_ == nullptr || glyphs_.size() == builtGlyphs_) return;
  ImGui::SetCurrentContext(context_);
  ranges_ = glyphs_.ranges();
  // Recorded before the build, so a failed build is not repeated every frame but waits until
  // another character is added.
  builtGlyphs_ = glyphs_.size();
  ImGuiIO& io = ImGui::GetIO();
  // The old texture goes; the renderer's next frame makes the new one.
  if (io.BackendRendererUserData != nullptr) ImGui_ImplSDLRenderer_DestroyFontsTexture();
  if (!buildDialogAtlas(*io.Fonts, kFontSize, ranges_.data())) {
    std::fprintf(stderr, "vantor36: warning: the dialog font atlas could not be built again\n");
  }
}

BoxAnswer SdlDialogs::showInGameWindow(const Box& box) {
  SDL_Window* window = window_.sdlWindow();
  // A minimized window would leave the caller blocked on a box the player cannot see.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
  BoxAnswer answer = runModal(window, window_.renderer(), true, box);
  // The last frame presented still shows the box, so the window is marked as needing its image
  // again.
  window_.markExposed();
  return answer;
}

BoxAnswer SdlDialogs::showInOwnWindow(const Box& box) {
  SDL_Window* window = SDL_CreateWindow(box.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kOwnWindowWidth, ownWindowHeight(box), SDL_WINDOW_SHOWN);
  // Either creation can fail. A null renderer leads to the system box, and whatever was created is
  // still destroyed below, the renderer before its window.
  SDL_Renderer* renderer = window != nullptr ? makeRenderer(window, window_.options().renderer) : nullptr;
  BoxAnswer answer = renderer != nullptr ? runModal(window, renderer, false, box)
                                         : systemBox(box.caption, box.text, box.buttons);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  return answer;
}

// Measures what drawBoxContents will lay out, so a row added there has to be counted here as well.
// The context must be current and scale_ set. With a 16-pixel font, spacing 4 and frame padding 3,
// one line of text without detail gives 16 + 16 + 22 = 54.
float SdlDialogs::contentHeight(const Box& box, float wrapWidth) const {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const float size = font->FontSize * scale_;
  ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, wrapWidth, box.text.c_str());
  float detail = 0.0f;
  if (!box.detail.empty()) {
    detail = font->CalcTextSizeA(size * kDetailScale, FLT_MAX, wrapWidth, box.detail.c_str()).y + style.ItemSpacing.y;
  }
  float button = size + 2.0f * style.FramePadding.y;
  // The spacer line, the text, the detail, two spacings and the buttons.
  return text.y + detail + 4.0f * style.ItemSpacing.y + button;
}

// Runs before the window exists, so it sets the context and scale 1 itself, the same scale
// runModal uses for such a window.
int SdlDialogs::ownWindowHeight(const Box& box) {
  ImGui::SetCurrentContext(context_);
  useScale(1.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  float wrapWidth = static_cast<float>(kOwnWindowWidth) - 2.0f * style.WindowPadding.x;
  // One font height is added as slack, which drawFrame splits above and below the contents.
  float height = 2.0f * style.WindowPadding.y + contentHeight(box, wrapWidth) + ImGui::GetIO().Fonts->Fonts[0]->FontSize;
  return std::clamp(static_cast<int>(height + 0.5f), kOwnWindowMinHeight, kOwnWindowMaxHeight);
}

// Blocks until there is an answer. The ImGui backends are attached to this window and renderer for
// the length of the call, so the context is free for another window afterwards.
BoxAnswer SdlDialogs::runModal(SDL_Window* window, SDL_Renderer* renderer, bool overGame, const Box& box) {
  ImGui::SetCurrentContext(context_);
  // The box grows with the game image, but is not drawn below its normal size.
  useScale(overGame ? static_cast<float>(std::max(window_.scale(), 1)) : 1.0f);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  focus_ = 0;
  std::optional<BoxAnswer> answer;
  int settle = kSettleFrames;
  bool redraw = true;
  while (!answer) {
    // Nothing is drawn while nothing changes. A frame is due after input, while the layout
    // settles, or when the game image behind the box has changed.
    if (redraw || settle > 0 || (overGame && window_.frameChanged())) {
      drawFrame(renderer, overGame, box, answer);
      if (settle > 0) --settle;
      redraw = false;
      if (answer) break;
    }
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, settle > 0 ? kModalWaitMs : kIdleWaitMs) != 0;
    // A button acts on its release, which ImGui sees a frame after the
    // press: draw on after input even when nothing else comes (a click
    // whose press and release arrive together).
    if (got) settle = std::max(settle, kFramesAfterInput);
    // Empties the queue before the next draw, so a burst of events costs one frame. The first
    // answer stops it and leaves later events queued for whoever reads them next.
    while (got && !answer) {
      redraw = true;
      ImGui_ImplSDL2_ProcessEvent(&event);
      switch (event.type) {
        case SDL_QUIT:
          answer = cancelAnswer(box.buttons);
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            // Closing the window while a box is up answers the box.
            answer = cancelAnswer(box.buttons);
          } else {
            // Other window events still go to the pump, so its handling of the window goes on
            // while the box is up.
            pump_.accept(event);
          }
          break;
        case SDL_KEYDOWN:
          // Keys answer here directly; mouse clicks come back through ImGui::Button in
          // drawBoxContents.
          answer = boxKey(event.key.keysym.sym, event.key.keysym.mod, box.buttons, focus_);
          break;
        default:
          break;
      }
      if (!answer) got = SDL_PollEvent(&event) != 0;
    }
    // A signal ends the run: let the pump see it.
    if (!answer && signalPending()) answer = cancelAnswer(box.buttons);
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  // The loop ends only once answer is set, so the dereference holds.
  return *answer;
}

// Builds the ImGui frame first and paints afterwards: background, then the box on top. A click on
// a button is reported through answer.
void SdlDialogs::drawFrame(SDL_Renderer* renderer, bool overGame, const Box& box, std::optional<BoxAnswer>& answer) {
  // This has to come before the NewFrame calls: ImGui locks the atlas during a frame, and the
  // renderer's NewFrame makes the texture that a rebuild dropped.
  refreshAtlas();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  const ImGuiStyle& style = ImGui::GetStyle();
  if (overGame) {
    // Opens the popup on the first frame, and again should ImGui have closed it while no answer
    // was given.
    if (!ImGui::IsPopupOpen(kBoxId)) ImGui::OpenPopup(kBoxId);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    std::string title = visibleTitle(box.caption) + kBoxId;
    if (ImGui::BeginPopupModal(title.c_str(), nullptr,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
      // With a padding of 8 and scale 1, a display 640 wide leaves 608, cut to 420, while one 320
      // wide leaves 288, used as it is.
      float wrap = std::clamp(io.DisplaySize.x - 4.0f * style.WindowPadding.x, kMinBoxWidth * scale_,
                              std::max(kMaxWrapWidth * scale_, kMinBoxWidth * scale_));
      drawBoxContents(box, wrap, answer);
      ImGui::EndPopup();
    }
  } else {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    if (ImGui::Begin(kOwnBoxId, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
      float wrap = io.DisplaySize.x - 2.0f * style.WindowPadding.x;
      float free = io.DisplaySize.y - 2.0f * style.WindowPadding.y - contentHeight(box, wrap);
      // Centres the contents vertically. When they are taller than the window they start at the
      // top.
      if (free > 0.0f) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + free * 0.5f);
      drawBoxContents(box, wrap, answer);
    }
    // End is due whatever Begin returned, unlike EndPopup, which belongs inside the if.
    ImGui::End();
  }
  ImGui::Render();
  // Render has only prepared the draw lists, so the background can still go underneath them.
  if (overGame) {
    window_.drawImageAndOverlay();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Black at alpha 112 keeps 143/255 of the image: a channel of 200 comes out near 112.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, kDimAlpha);
    SDL_RenderFillRect(renderer, nullptr);
  } else {
    // The window is cleared in the box's own background colour, so the two blend. Components run
    // from 0 to 1; 0.94 becomes 239.
    ImVec4 background = style.Colors[ImGuiCol_WindowBg];
    SDL_SetRenderDrawColor(renderer, static_cast<uint8_t>(background.x * 255), static_cast<uint8_t>(background.y * 255),
                           static_cast<uint8_t>(background.z * 255), 255);
    SDL_RenderClear(renderer);
  }
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer);
}

void SdlDialogs::drawBoxContents(const Box& box, float wrapWidth, std::optional<BoxAnswer>& answer) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // An item without height that holds the width open, so an auto-sized box with a short text does
  // not shrink below the minimum.
  ImGui::Dummy(ImVec2(kMinBoxWidth * scale_, 0.0f));
  // The wrap position is an x coordinate in the window, not a width, hence the cursor position
  // added to it.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrapWidth);
  ImGui::TextUnformatted(box.text.c_str());
  ImGui::PopTextWrapPos();
  if (!box.detail.empty()) {
    // What the engine knows about the failure, under the game's text and smaller.
    ImGui::SetWindowFontScale(kDetailScale);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrapWidth);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    ImGui::TextUnformatted(box.detail.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    // The font scale sticks to the window, so without this reset the buttons would shrink too.
    ImGui::SetWindowFontScale(1.0f);
  }
  ImGui::Spacing();
  ImGui::Spacing();
  const int count = buttonCount(box.buttons);
  const float buttonWidth = kButtonWidth * scale_;
  // Centres the row: two buttons of 88 with a spacing of 8 take 184, and in 240 pixels the 56 left
  // over move it 28 to the right.
  float row = static_cast<float>(count) * buttonWidth + static_cast<float>(count - 1) * style.ItemSpacing.x;
  float free = ImGui::GetContentRegionAvail().x - row;
  if (free > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + free * 0.5f);
  for (int i = 0; i < count; ++i) {
    if (i > 0) ImGui::SameLine();
    // The button with the focus wears a dark frame, as on the desktop.
    const bool focused = i == focus_;
    if (focused) {
      // The two pushes are popped under the same condition after the button; focus_ does not
      // change in between, so ImGui's stacks stay balanced.
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, scale_));
      ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
    const BoxButton& button = buttonAt(box.buttons, i);
    if (ImGui::Button(button.label, ImVec2(buttonWidth, 0.0f))) answer = button.answer;
    if (focused) {
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
    }
  }
}

void SdlDialogs::useScale(float scale) {
  scale_ = scale;
  ImGuiStyle& style = ImGui::GetStyle();
  // ScaleAllSizes multiplies the sizes in place, so each call starts from the base: scaling by 2
  // and then by 3 would otherwise give 6. Any other change made to the style since is lost here.
  style = *baseStyle_;
  style.ScaleAllSizes(scale);
  // Text is stretched from the existing atlas, so a new scale needs no rebuild.
  ImGui::GetIO().FontGlobalScale = scale;
}

// Needs the context to exist already and must be paired with endOverGame. When scaled is false,
// the style and scale stay as the last user left them.
SDL_Renderer* SdlDialogs::beginOverGame(bool scaled) {
  SDL_Window* window = window_.sdlWindow();
  SDL_Renderer* renderer = window_.renderer();
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
  ImGui::SetCurrentContext(context_);
  if (scaled) useScale(static_cast<float>(std::max(window_.scale(), 1)));
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  return renderer;
}

// Call this after ImGui::Render, whose draw data it paints. The order is the same as for a box:
// game image, shade, then the dialog.
void SdlDialogs::presentOverGame(SDL_Renderer* renderer) {
  window_.drawImageAndOverlay();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, kDimAlpha);
  SDL_RenderFillRect(renderer, nullptr);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer);
}

// Detaches the backends so that the next box or dialog can attach them again, and has the game
// image redrawn over the dialog's last frame.
void SdlDialogs::endOverGame() {
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  window_.markExposed();
}

}  // namespace vantor::platform
