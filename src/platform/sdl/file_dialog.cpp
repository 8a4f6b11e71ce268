// The file dialog drawn with Dear ImGui over the game image: the folder
// being looked at with an up button, its sub-folders and matching files,
// the one filter, the name field, and OK and cancel. A click on a file puts
// its name into the field; a double click on a folder enters it, on a file
// chooses it; Enter is OK, Escape cancels.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <array>
#include <string>
#include <vector>

#include "platform/file_browser.h"
#include "platform/sdl/dialogs.h"
#include "platform/signals.h"

namespace vantor::platform {
namespace {

// ImGui hashes only the part from ### on, so the popup keeps one identity whatever title stands
// before it.
constexpr const char* kFileId = "###vantor-file";
constexpr int kModalWaitMs = 16;
constexpr float kButtonWidth = 96.0f;
constexpr float kListWidth = 460.0f;
constexpr float kListHeight = 240.0f;
// Bytes with the closing zero: 1023 remain for the name, or 341 kana or kanji at three bytes each.
constexpr size_t kNameBufferSize = 1024;

// Labels as the system's file dialogs show them, UTF-8 for ImGui.
constexpr const char* kLookInLabel = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE5\xA0\xB4\xE6\x89\x80";  // ファイルの場所
constexpr const char* kNameLabel = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D";  // ファイル名
constexpr const char* kTypeLabel = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE7\xA8\xAE\xE9\xA1\x9E";  // ファイルの種類
constexpr const char* kOpenLabel = "\xE9\x96\x8B\xE3\x81\x8F(O)";  // 開く(O)
constexpr const char* kSaveLabel = "\xE4\xBF\x9D\xE5\xAD\x98(S)";  // 保存(S)
constexpr const char* kCancelLabel = "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB";  // キャンセル
constexpr const char* kUpLabel = "\xE2\x86\x91";  // ↑
constexpr const char* kOpenTitle = "\xE9\x96\x8B\xE3\x81\x8F";  // 開く
constexpr const char* kSaveTitle = "\xE5\x90\x8D\xE5\x89\x8D\xE3\x82\x92\xE4\xBB\x98\xE3\x81\x91\xE3\x81\xA6\xE4\xBF\x9D\xE5\xAD\x98";  // 名前を付けて保存

// copy() writes no terminator. The zeroed array supplies it, and leaving out the last byte keeps
// it there when a long name is cut.
std::array<char, kNameBufferSize> nameBuffer(const std::string& name) {
  std::array<char, kNameBufferSize> buffer{};
  name.copy(buffer.data(), buffer.size() - 1);
  return buffer;
}

}  // namespace

// The state of one fileDialog() call, handed to each frame. The request and the browser are only
// borrowed and must outlive it.
struct SdlDialogs::Browsing {
  const FileDialogRequest* request = nullptr;
  std::string title;   // UTF-8
  std::string filter;  // UTF-8
  FileBrowser* browser = nullptr;
  // The field's own text, edited in place by ImGui. It goes to the browser only on OK.
  std::array<char, kNameBufferSize> name{};
  bool focus = true;
  bool enterPressed = false;  // Return seen since the last frame
  bool done = false;
  // Stays as constructed unless a path is chosen, so every way of cancelling returns the same
  // thing.
  FileDialogAnswer answer;
};

// Blocks until the dialog ends, alternating between a frame and the events that came since. With
// no window shown or no ImGui context it returns an empty answer at once.
FileDialogAnswer SdlDialogs::fileDialog(const FileDialogRequest& request) {
  if (!window_.shown()) return {};
  for (const char* label : {kLookInLabel, kNameLabel, kTypeLabel, kOpenLabel, kSaveLabel, kCancelLabel, kUpLabel,
                            kOpenTitle, kSaveTitle}) {
    needGlyphs(label);
  }
  auto question = [](std::string& out, uint8_t) { out += '?'; };
  Browsing browsing;
  browsing.request = &request;
  browsing.title = codec_.toUtf8(request.title, question);
  if (browsing.title.empty()) browsing.title = request.kind == FileDialogKind::Open ? kOpenTitle : kSaveTitle;
  browsing.filter = codec_.toUtf8(request.pattern, question);
  FileBrowser browser(files_, request.kind, browsing.filter, codec_.toUtf8(request.initialName, question));
  browsing.browser = &browser;
  // Read back from the browser, not from the request, so the field starts with the name the
  // browser holds.
  browsing.name = nameBuffer(browser.name);
  if (!ensureContext()) return {};

  // Not scaled: the list and button sizes here are fixed numbers that would not grow with the
  // type.
  SDL_Renderer* renderer = beginOverGame(false);
  SDL_StartTextInput();
  while (!browsing.done) {
    drawFileFrame(renderer, browsing);
    // The frame itself may end the dialog; leaving here saves one more wait for an event.
    if (browsing.done) break;
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, kModalWaitMs) != 0;
    while (got && !browsing.done) {
      // Asked for before the field shows the character, so that the next frame's atlas has it.
      if (event.type == SDL_TEXTINPUT) needGlyphs(event.text.text);
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) browsing.done = true;
      else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) browsing.done = true;
      else if (event.type == SDL_WINDOWEVENT) pump_.accept(event);
      else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) browsing.done = true;
      else if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
        browsing.enterPressed = true;
      if (!browsing.done) got = SDL_PollEvent(&event) != 0;
    }
    // A signal is no SDL event, so it is looked for after each wait, which lasts 16 ms at most.
    if (!browsing.done && signalPending()) browsing.done = true;
  }
  SDL_StopTextInput();
  endOverGame();
  return browsing.answer;
}

// Draws one frame and acts on it: moves through folders, or sets the answer and `done`. All glyphs
// are requested before NewFrame, because the atlas must not change inside a frame.
void SdlDialogs::drawFileFrame(SDL_Renderer* renderer, Browsing& browsing) {
  FileBrowser& browser = *browsing.browser;
  // The folder, its entries and the typed name change as the player browses.
  needGlyphs(browsing.title);
  needGlyphs(browsing.filter);
  needGlyphs(browser.folder());
  for (const FileBrowser::Entry& entry : browser.entries()) needGlyphs(entry.name);
  needGlyphs(browsing.name.data());
  refreshAtlas();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsPopupOpen(kFileId)) ImGui::OpenPopup(kFileId);
  // The pivot of 0.5 puts the dialog's middle, not its corner, on the point: (320, 240) in a
  // 640x480 display.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const std::string id = browsing.title + kFileId;
  // Set by a double click, Enter or the button, and acted on once after the popup is drawn.
  bool ok = false;
  if (ImGui::BeginPopupModal(id.c_str(), nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
    ImGui::Text("%s:", kLookInLabel);
    ImGui::SameLine();
    if (ImGui::Button(kUpLabel)) browser.up();
    ImGui::SameLine();
    ImGui::TextUnformatted(browser.folder().c_str());

    if (ImGui::BeginListBox("##entries", ImVec2(kListWidth, kListHeight))) {
      // Entering a folder waits until the loop is over, since it changes the entries being walked;
      // the name is copied for the same reason.
      std::string enter;
      for (const FileBrowser::Entry& entry : browser.entries()) {
        const std::string label = entry.folder ? "[" + entry.name + "]" : entry.name;
        // Compared with the field, so typing a listed file's full name highlights it too.
        const bool selected = !entry.folder && entry.name == browsing.name.data();
        if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
          if (entry.folder) enter = entry.name;
          else browsing.name = nameBuffer(entry.name);
          if (!entry.folder && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) ok = true;
        }
      }
      ImGui::EndListBox();
      if (!enter.empty()) browser.enter(enter);
    }

    // Only once; repeated each frame, it would pull the focus back from the list and the buttons.
    if (browsing.focus) {
      ImGui::SetKeyboardFocusHere();
      browsing.focus = false;
    }
    ImGui::Text("%s:", kNameLabel);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kListWidth - 120.0f);
    ImGui::InputText("##name", browsing.name.data(), browsing.name.size());
    if (browsing.enterPressed) ok = true;
    // Cleared in the frame that used it, so one press confirms once even if the dialog stays open.
    browsing.enterPressed = false;
    ImGui::Text("%s:", kTypeLabel);
    ImGui::SameLine();
    ImGui::TextUnformatted(browsing.filter.c_str());
    ImGui::Spacing();
    const char* okLabel = browsing.request->kind == FileDialogKind::Open ? kOpenLabel : kSaveLabel;
    if (ImGui::Button(okLabel, ImVec2(kButtonWidth, 0.0f))) ok = true;
    ImGui::SameLine();
    if (ImGui::Button(kCancelLabel, ImVec2(kButtonWidth, 0.0f))) browsing.done = true;
    ImGui::EndPopup();
  }
  // Cancel wins when both come in the same frame.
  if (ok && !browsing.done) {
    browser.name = browsing.name.data();
    const std::string path = browser.choose();
    // choose() may have changed the browser's name, so the field takes it over. An empty path
    // means nothing was chosen yet, and the dialog goes on.
    browsing.name = nameBuffer(browser.name);
    if (!path.empty()) {
      // A path with no Shift-JIS form cannot reach the game: the dialog stays.
      if (auto sjis = codec_.fromUtf8(path)) {
        browsing.answer = {true, *sjis};
        browsing.done = true;
      }
    }
  }
  // Reached even when the dialog has just ended, because every NewFrame needs its Render.
  ImGui::Render();
  presentOverGame(renderer);
}

}  // namespace vantor::platform
