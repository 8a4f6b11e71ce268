/*
 * Draws a mixer panel with ImGui over the game image and passes the player's changes to a
 * VolumeWindowModel. open() binds the panel's own ImGui context to the game window's renderer and
 * registers the panel as the overlay. From then on takeEvent() collects input and tells whether
 * the game may see it, wantsFrame() limits the redraws, and draw() builds a frame from a fresh
 * view of the model. ImGui has one current context, so these methods switch to the panel's and put
 * the previous one back.
 */
#include "platform/sdl/volume_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

#include "platform/sdl/dialog_face.h"

namespace vantor::platform {
namespace {

// ImGui takes the window's identity from the part after ###; only "Mixer" is shown.
constexpr const char* kTitle = "Mixer###vantor-volume";
constexpr const char* kLineNames[kVolumeLines] = {"Main", "CD", "MIDI", "Wave"};
constexpr const char* kInputNames[kVolumeInputs] = {"Line", "AUX", "Mic"};
// The input lists: 接続なし, ＣＤ, ＭＩＤＩ; their heading 外部接続機器.
constexpr const char* kRoutingNames[3] = {"\xE6\x8E\xA5\xE7\xB6\x9A\xE3\x81\xAA\xE3\x81\x97",
                                          "\xEF\xBC\xA3\xEF\xBC\xA4",
                                          "\xEF\xBC\xAD\xEF\xBC\xA9\xEF\xBC\xA4\xEF\xBC\xA9"};
constexpr const char* kInputsHeading = "\xE5\xA4\x96\xE9\x83\xA8\xE6\x8E\xA5\xE7\xB6\x9A\xE6\xA9\x9F\xE5\x99\xA8";
constexpr const char* kMuteLabel = "Mute";

constexpr float kFontSize = 16.0f;
constexpr float kSliderWidth = 24.0f;
constexpr float kSliderHeight = 100.0f;
constexpr float kBarWidth = 8.0f;  // the fade bar, 8 × 100
constexpr float kColumnWidth = 64.0f;
constexpr float kListWidth = 120.0f;
constexpr uint32_t kFrameMs = 16;
constexpr int kFramesAfterInput = 3;  // a click acts on its release, a frame later

// Shifting by 32 or more is undefined, so such buttons get no bit and are never captured.
uint32_t buttonBit(uint8_t button) { return button < 32 ? 1u << button : 0; }

}  // namespace

SdlVolumeWindow::~SdlVolumeWindow() {
  // The backends are shut down while their context still exists.
  close();
  if (context_ != nullptr) ImGui::DestroyContext(context_);
}

// Builds the context at the first opening and keeps it for later ones. A failure is remembered, so
// that it is not tried again.
bool SdlVolumeWindow::ensureContext() {
  if (context_ != nullptr) return true;
  if (contextFailed_) return false;
  // Only the window's own texts need glyphs.
  ImFontGlyphRangesBuilder builder;
  // Pairs of first and last character, ended by 0.
  static const ImWchar kLatin[] = {0x0020, 0x00FF, 0};
  builder.AddRanges(kLatin);
  for (const char* text : kRoutingNames) builder.AddText(text);
  builder.AddText(kInputsHeading);
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  // The atlas reads them when it is built: they live as long as it does.
  glyphRanges_.assign(ranges.begin(), ranges.end());
  // The cast below reads the stored 16-bit values as ImWchar; a build with a wider ImWchar stops
  // here.
  static_assert(sizeof(ImWchar) == sizeof(uint16_t));
  context_ = createDialogContext(kFontSize, reinterpret_cast<const ImWchar*>(glyphRanges_.data()));
  contextFailed_ = context_ == nullptr;
  return context_ != nullptr;
}

bool SdlVolumeWindow::open(VolumeWindowModel& model) {
  // An open panel is refused, as its backends are already set up. ensureContext() comes last, so
  // no context is built without a renderer.
  if (model_ != nullptr || window_.renderer() == nullptr || !ensureContext()) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_InitForSDLRenderer(window_.sdlWindow());
  ImGui_ImplSDLRenderer_Init(window_.renderer());
  scale_ = static_cast<float>(std::max(window_.scale(), 1));
  ImGui::GetIO().FontGlobalScale = scale_;
  // Starts from an unscaled style at each opening: ScaleAllSizes multiplies in place, so scaling
  // the live style twice by 2 would give 4.
  ImGuiStyle style;
  ImGui::StyleColorsLight(&style);
  style.WindowRounding = 0.0f;
  style.ScaleAllSizes(scale_);
  ImGui::GetStyle() = style;
  ImGui::SetCurrentContext(previous);
  // Only the address is kept: the model must outlive the open panel. A non-null model_ also marks
  // the panel as open.
  model_ = &model;
  // With nothing shown yet, wantsFrame() asks for a first frame and inside() is false until draw()
  // has measured the panel.
  shown_.reset();
  framesDue_ = kFramesAfterInput;
  focused_ = false;
  captured_ = 0;
  selectedLine_ = -1;
  closeAsked_ = false;
  window_.setOverlay(this);
  return true;
}

void SdlVolumeWindow::close() {
  if (model_ == nullptr) return;
  model_ = nullptr;
  // Another overlay may have taken the place since; that one stays.
  if (window_.overlay() == this) window_.setOverlay(nullptr);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // The backends work on the current context, so it must be this one while they shut down.
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

bool SdlVolumeWindow::inside(int x, int y) const {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // Tests against the edges of the last drawn frame; the right and bottom edges are already
  // outside.
  return shown_ && fx >= left_ && fx < right_ && fy >= top_ && fy < bottom_;
}

bool SdlVolumeWindow::takeEvent(const SDL_Event& event) {
  if (model_ == nullptr) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  // ImGui and trackPointer() get the event even when the game will have it too, so that they also
  // learn of presses and releases outside the panel.
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::SetCurrentContext(previous);
  trackPointer(event);
  bool ours = false;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // A click into the window is its own and gives it the keys; a click
      // anywhere else gives them back to the game.
      focused_ = inside(event.button.x, event.button.y);
      if (focused_) captured_ |= buttonBit(event.button.button);
      ours = focused_;
      break;
    case SDL_MOUSEBUTTONUP:
      // A release goes where its press went: pressed in the panel and let go outside, it is still
      // the panel's; pressed on the game and let go over the panel, it is the game's.
      ours = (captured_ & buttonBit(event.button.button)) != 0;
      captured_ &= ~buttonBit(event.button.button);
      break;
    case SDL_MOUSEMOTION:
      // While a captured button is held, motion anywhere is the panel's, so a slider can be
      // dragged past the edges.
      ours = captured_ != 0 || inside(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEWHEEL: {
      int x = 0;
      int y = 0;
      // A wheel event's own x and y are scroll amounts, so the position is asked of SDL.
      SDL_GetMouseState(&x, &y);
      ours = inside(x, y);
      break;
    }
    case SDL_KEYDOWN:
      // Alt+Enter stays the window's accelerator.
      ours = focused_ && !((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
                           (event.key.keysym.mod & KMOD_ALT) != 0);
      break;
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      ours = focused_;
      break;
    default:
      break;
  }
  // Clicks outside need frames too: ImGui has to see them to close an open list.
  if (ours || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) framesDue_ = kFramesAfterInput;
  return ours;
}

void SdlVolumeWindow::trackPointer(const SDL_Event& event) {
  // ImGui's buttons 0, 1, 2: left, right, middle.
  auto bit = [](uint8_t button) -> uint32_t {
    // SDL numbers the middle button 2 and the right one 3, so buttonBit() would not fit ImGui's
    // order.
    return button == SDL_BUTTON_LEFT ? 1u : button == SDL_BUTTON_RIGHT ? 2u : button == SDL_BUTTON_MIDDLE ? 4u : 0u;
  };
  switch (event.type) {
    case SDL_MOUSEMOTION:
      mouseX_ = event.motion.x;
      mouseY_ = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      mouseX_ = event.button.x;
      mouseY_ = event.button.y;
      buttonsDown_ |= bit(event.button.button);
      // A press released before the next frame still counts in it.
      buttonsPressed_ |= bit(event.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      mouseX_ = event.button.x;
      mouseY_ = event.button.y;
      buttonsDown_ &= ~bit(event.button.button);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        // Far outside the window, so that no control stays hovered.
        mouseX_ = -100000;
        mouseY_ = -100000;
      }
      break;
    default:
      break;
  }
}

bool SdlVolumeWindow::wantsFrame(uint32_t nowTicks) {
  // The unsigned difference holds when the ticks wrap: from 0xFFFFFFFB to 5 is 10 ms, still too
  // early for a frame.
  if (model_ == nullptr || nowTicks - lastFrame_ < kFrameMs) return false;
  if (framesDue_ > 0 || !shown_) return true;
  return *shown_ != model_->view();
}

void SdlVolumeWindow::draw(SDL_Renderer*, uint32_t nowTicks) {
  if (model_ == nullptr) return;
  lastFrame_ = nowTicks;
  if (framesDue_ > 0) --framesDue_;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The pointer as the window's events gave it: the system's pointer state
  // is not kept up to date while a button is held on every system.
  ImGuiIO& io = ImGui::GetIO();
  // Set after the backend's NewFrame, so that it cannot overwrite them, and before
  // ImGui::NewFrame(), which reads them.
  io.MousePos = ImVec2(static_cast<float>(mouseX_), static_cast<float>(mouseY_));
  for (int b = 0; b < 3; ++b) {
    io.MouseDown[b] = (buttonsDown_ & (1u << b)) != 0 || (buttonsPressed_ & (1u << b)) != 0;
  }
  // A quick press counts for this frame only: with the button already up, the next frame sees the
  // release and the click acts. A held button goes on through buttonsDown_.
  buttonsPressed_ = 0;
  ImGui::NewFrame();
  // One snapshot serves the whole frame; comparing it with the model at the end shows whether a
  // control changed something.
  const VolumeWindowView view = model_->view();
  // First shown at the top left of the game image, below the menu bar.
  const auto barHeight = static_cast<float>(window_.menuHeightInWindow());
  // At scale 2 under a bar 44 pixels high the corner is at (16, 60). The condition leaves a panel
  // the player has dragged where it is.
  ImGui::SetNextWindowPos(ImVec2(8.0f * scale_, barHeight + 8.0f * scale_), ImGuiCond_Appearing);
  bool keepOpen = true;
  if (ImGui::Begin(kTitle, &keepOpen,
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoCollapse)) {
    for (int line = 0; line < kVolumeLines; ++line) {
      if (line > 0) ImGui::SameLine();
      drawLine(line, view.lines[static_cast<size_t>(line)]);
    }
    ImGui::Separator();
    ImGui::TextUnformatted(kInputsHeading);
    for (int input = 0; input < kVolumeInputs; ++input) drawInput(input, view.inputs[static_cast<size_t>(input)]);
    if (focused_) sliderKeys();
  }
  // Measured before End(), while the panel is ImGui's current window. The automatic size can
  // change, so inside() needs new edges each frame.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  left_ = pos.x;
  top_ = pos.y;
  right_ = pos.x + size.x;
  bottom_ = pos.y + size.y;
  ImGui::End();
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  ImGui::SetCurrentContext(previous);
  // What the player changed this frame shows in the next one.
  shown_ = view;
  if (view != model_->view()) framesDue_ = std::max(framesDue_, 1);
  // Last, because close() clears model_ and shuts down the backends that this frame was using.
  if (!keepOpen) close();
}

void SdlVolumeWindow::drawLine(int line, const VolumeLineView& view) {
  ImGui::BeginGroup();
  // The lines share the labels "##level" and "Mute"; the number keeps their ImGui identities
  // apart.
  ImGui::PushID(line);
  ImGui::TextUnformatted(kLineNames[line]);
  // The slider shows the level, loud at the top: position 0 is its top.
  ImGui::BeginDisabled(!view.hasVolume);
  // Turned over, as ImGui's slider has its maximum at the top: position 0 becomes kSliderBottom,
  // and a drag is turned back the same way.
  int level = kSliderBottom - view.position;
  if (ImGui::VSliderInt("##level", ImVec2(kSliderWidth * scale_, kSliderHeight * scale_), &level, 0, kSliderBottom,
                        "")) {
    model_->moveSlider(line, SliderMove::Drag, kSliderBottom - level);
  }
  // Taking hold of a slider makes its line the one the keys move.
  if (ImGui::IsItemActivated()) selectedLine_ = line;
  if (view.hasVolume && ImGui::IsItemHovered()) {
    // Only the sign counts: a wheel value of 3 in one frame is still a single step.
    const float wheel = ImGui::GetIO().MouseWheel;
    if (wheel > 0.0f) model_->moveSlider(line, SliderMove::LineUp, 0);
    if (wheel < 0.0f) model_->moveSlider(line, SliderMove::LineDown, 0);
  }
  ImGui::EndDisabled();
  // The fade bar: white from (100 − percentage) % of its height down.
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float barWidth = kBarWidth * scale_;
  const float barHeight = kSliderHeight * scale_;
  ImGui::Dummy(ImVec2(barWidth, barHeight));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + barWidth, at.y + barHeight), IM_COL32(64, 64, 64, 255));
  // A fade of 25 at scale 1 starts the white 75 pixels down and fills the lower 25; values above
  // 100 fill the whole bar.
  const float top = at.y + barHeight * static_cast<float>(100 - std::min<int>(view.fade, 100)) / 100.0f;
  draw->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + barWidth, at.y + barHeight), IM_COL32(255, 255, 255, 255));
  ImGui::BeginDisabled(!view.hasMute);
  bool muted = view.muted;
  if (ImGui::Checkbox(kMuteLabel, &muted)) model_->muteLine(line, muted);
  ImGui::EndDisabled();
  // An item without height that keeps the column at least kColumnWidth wide.
  ImGui::Dummy(ImVec2(kColumnWidth * scale_, 0.0f));
  ImGui::PopID();
  ImGui::EndGroup();
}

void SdlVolumeWindow::drawInput(int input, const VolumeInputView& view) {
  // Offset by 100 because the lines already use the numbers from 0, and both have a "Mute" box.
  ImGui::PushID(100 + input);
  ImGui::BeginDisabled(!view.enabled);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(kInputNames[input]);
  ImGui::SameLine(48.0f * scale_);
  ImGui::SetNextItemWidth(kListWidth * scale_);
  // Keeps the index within the three names; a 5 would show the last. The model is told only when
  // the player picks an entry.
  int follows = std::clamp(view.follows, 0, 2);
  if (ImGui::Combo("##follows", &follows, kRoutingNames, 3)) model_->routeInput(input, follows);
  ImGui::SameLine();
  bool muted = view.muted;
  if (ImGui::Checkbox(kMuteLabel, &muted)) model_->muteInput(input, muted);
  ImGui::EndDisabled();
  ImGui::PopID();
}

void SdlVolumeWindow::sliderKeys() {
  // No slider has been taken hold of since the panel opened.
  if (selectedLine_ < 0) return;
  struct KeyMove {
    ImGuiKey key;
    SliderMove move;
  };
  const KeyMove keys[] = {{ImGuiKey_UpArrow, SliderMove::LineUp},   {ImGuiKey_DownArrow, SliderMove::LineDown},
                          {ImGuiKey_PageUp, SliderMove::PageUp},    {ImGuiKey_PageDown, SliderMove::PageDown},
                          {ImGuiKey_Home, SliderMove::Top},         {ImGuiKey_End, SliderMove::Bottom}};
  for (const KeyMove& k : keys) {
    // IsKeyPressed repeats while a key is held, so the slider keeps moving.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(k.key))) model_->moveSlider(selectedLine_, k.move, 0);
  }
}

}  // namespace vantor::platform
