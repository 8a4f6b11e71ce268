// The About box drawn with Dear ImGui over the game image: the product
// lines, the version in a read-only field, the home-page button and the
// close button (which has the focus: Enter and Escape close). The box ends
// as left (1) after the home-page button or when the game window loses
// the focus, as closed (2) otherwise.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <array>
#include <string>
#include <vector>

#include "platform/sdl/dialogs.h"
#include "platform/signals.h"

namespace vantor::platform {
namespace {

// ImGui derives the identity from the part starting at "###", so the popup opened under this name
// matches the window titled with the caption plus this suffix.
constexpr const char* kAboutId = "###vantor-about";
// Longest wait for an event, in milliseconds, before the box is drawn again.
constexpr int kModalWaitMs = 16;
constexpr float kButtonWidth = 112.0f;

}  // namespace

// State of one open box, shared by the event loop and the frame drawing. The loop runs until
// either of them fills `result`.
struct SdlDialogs::About {
  std::string caption;  // UTF-8
  std::vector<std::string> lines;
  std::array<char, 64> version{};
  std::string homePage;
  std::string close;
  std::optional<AboutResult> result;
  // Tells the button apart from a lost focus, as both end the box with `Left`.
  bool homePagePressed = false;
};

// Runs its own event loop and returns only when the box has ended. Without a shown window or a
// drawing context it answers `Closed` at once.
AboutResult SdlDialogs::aboutBox(const AboutRequest& request) {
  if (!window_.shown()) return AboutResult::Closed;
  auto question = [](std::string& out, uint8_t) { out += '?'; };
  About about;
  about.caption = codec_.toUtf8(request.caption, question);
  for (const std::string& line : request.lines) about.lines.push_back(codec_.toUtf8(line, question));
  // Copies at most 63 bytes into the zero-filled array, so the text field always finds a
  // terminator; a longer version is cut.
  codec_.toUtf8(request.version, question).copy(about.version.data(), about.version.size() - 1);
  about.homePage = codec_.toUtf8(request.homePageLabel, question);
  about.close = codec_.toUtf8(request.closeLabel, question);
  for (const std::string* text : {&about.caption, &about.homePage, &about.close}) needGlyphs(*text);
  for (const std::string& line : about.lines) needGlyphs(line);
  needGlyphs(about.version.data());
  if (!ensureContext()) return AboutResult::Closed;

  SDL_Renderer* renderer = beginOverGame(true);
  while (!about.result) {
    drawAboutFrame(renderer, about);
    if (about.result) break;
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, kModalWaitMs) != 0;
    // Empties the event queue before the next frame, so a burst of input does not cost one frame
    // per event.
    while (got && !about.result) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) {
        about.result = AboutResult::Closed;
      } else if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) about.result = AboutResult::Closed;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) about.result = AboutResult::Left;
        // The pump gets window events too, since this loop has taken them off the queue in its
        // place.
        pump_.accept(event);
      } else if (event.type == SDL_KEYDOWN) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER) about.result = AboutResult::Closed;
      }
      if (!about.result) got = SDL_PollEvent(&event) != 0;
    }
    // Checked on each round, so a pending signal ends the box even when no event arrives.
    if (!about.result && signalPending()) about.result = AboutResult::Closed;
  }
  endOverGame();
  // Called after `endOverGame`, when the box is no longer being drawn.
  if (about.homePagePressed && request.openHomePage) request.openHomePage();
  return *about.result;
}

// Builds and presents one whole frame. ImGui keeps no widgets between frames, so each button is
// drawn and tested in the same call, and a press goes straight into `about.result`.
void SdlDialogs::drawAboutFrame(SDL_Renderer* renderer, About& about) {
  refreshAtlas();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsPopupOpen(kAboutId)) ImGui::OpenPopup(kAboutId);
  // The pivot of 0.5 puts the box's own middle, not its corner, on the center of the display.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const std::string id = about.caption + kAboutId;
  if (ImGui::BeginPopupModal(id.c_str(), nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
    const float buttonWidth = kButtonWidth * scale_;
    if (ImGui::Button(about.homePage.c_str(), ImVec2(buttonWidth, 0.0f))) {
      about.homePagePressed = true;
      about.result = AboutResult::Left;
    }
    ImGui::SameLine();
    ImGui::BeginGroup();
    for (size_t i = 0; i < about.lines.size(); ++i) {
      ImGui::TextUnformatted(about.lines[i].c_str());
      // The version stands beside its label, in a field that can be copied.
      if (i == 1) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(80.0f * scale_);
        ImGui::InputText("##version", about.version.data(), about.version.size(), ImGuiInputTextFlags_ReadOnly);
      }
    }
    ImGui::EndGroup();
    ImGui::Spacing();
    // Moves the close button to the right edge: with 400 units free and a button of 112, the
    // cursor shifts by 288. The lower bound of 0 keeps it from moving left in a narrow box.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - buttonWidth));
    // The dark border marks the close button alone; both pushes must be popped before the popup
    // ends.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, scale_));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 1.0f));
    if (ImGui::Button(about.close.c_str(), ImVec2(buttonWidth, 0.0f))) about.result = AboutResult::Closed;
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  ImGui::Render();
  presentOverGame(renderer);
}

}  // namespace vantor::platform
