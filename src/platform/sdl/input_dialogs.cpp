// The scenario's input dialogs drawn with Dear ImGui over the game image:
// the number input (an up-down field with its range), the text input
// (prompt, edit, maximum) and the borderless in-place edit at its place on
// the game screen.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/number_entry.h"
#include "platform/sdl/dialog_style.h"
#include "platform/sdl/dialogs.h"
#include "platform/signals.h"
#include "platform/text_entry.h"

namespace vantor::platform {
namespace {

// ImGui takes a window's identity only from the part starting at "###", so the popup stays the
// same one whatever title stands before it.
constexpr const char* kInputId = "###vantor-input";
// A 16-bit value needs at most five digits and the terminator, six of these eight bytes.
constexpr size_t kNumberBufferSize = 8;

// Labels of the dialogs, UTF-8 for ImGui.
constexpr const char* kDefaultLabel = "\xE6\xA8\x99\xE6\xBA\x96";  // 標準
constexpr const char* kMinimumLabel = "\xE6\x9C\x80\xE5\xB0\x8F";  // 最小
constexpr const char* kMaximumLabel = "\xE6\x9C\x80\xE5\xA4\xA7";  // 最大
constexpr const char* kCharsLabel = "\xE6\x96\x87\xE5\xAD\x97";    // 文字
// 註）半角文字使用不可
constexpr const char* kFullWidthNote =
    "\xE8\xA8\xBB\xEF\xBC\x89\xE5\x8D\x8A\xE8\xA7\x92\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\xBF\xE7\x94\xA8\xE4\xB8\x8D\xE5\x8F\xAF";
constexpr const char* kTextTitle = "\xE6\x96\x87\xE5\xAD\x97\xE5\x85\xA5\xE5\x8A\x9B";  // 文字入力
// （この文字は使えません）: a typed character has no Shift-JIS form
constexpr const char* kRefusedNote =
    "\xEF\xBC\x88\xE3\x81\x93\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97\xE3\x81\xAF\xE4\xBD\xBF\xE3\x81\x88\xE3\x81\xBE"
    "\xE3\x81\x9B\xE3\x82\x93\xEF\xBC\x89";

// Encodes one character of up to U+FFFF as one, two or three bytes. U+6A19 takes the last branch:
// 0xE0 | 6, 0x80 | 0x28 and 0x80 | 0x19 give E6 A8 99.
std::string utf8Of(ImWchar c) {
  std::string out;
  const auto u = static_cast<uint32_t>(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

}  // namespace

// The state of one open dialog. It lives on inputDialog's stack, and the event loop, the drawing
// methods and the character filter all work on it, so no pointer to it may outlast that call.
struct SdlDialogs::Entry {
  const InputDialogRequest* request = nullptr;
  TextCodec* codec = nullptr;
  std::string caption;                     // UTF-8
  std::string prompt;                      // UTF-8
  // Zero-terminated and edited in place by ImGui, which is given the vector's size as its limit;
  // inputDialog sets that size before the first frame.
  std::vector<char> text;                  // UTF-8 edit buffer
  std::array<char, kNumberBufferSize> number{};
  bool refused = false;                    // a character was refused since the dialog opened
  // Set when OK meets a number that does not parse; the allowed range is then shown until the
  // dialog closes.
  bool invalidNumber = false;
  int fieldGeneration = 0;                 // the number field's identity, new after each step
  // A one-time request: the next frame gives the field the keyboard focus and clears it.
  bool focus = true;
  // Shared with runInputModal, which writes the composition, the pending steps and `done` from
  // events; the drawing methods read them and set `done` too.
  ModalState modal;
  // Stays as constructed when the dialog is cancelled; only an accepted OK or Enter fills it.
  InputDialogAnswer answer;
};

namespace {

// Refuses characters with no Shift-JIS form; in the text input, keeps the
// field full-width and within its maximum as the player types.
int filterCharacter(ImGuiInputTextCallbackData* data) {
  // ImGui calls this for two events: after an edit, to correct the whole field, and for each typed
  // character, where returning 1 drops the character and 0 keeps it.
  auto* entry = static_cast<SdlDialogs::Entry*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    if (entry->request->kind != InputDialogKind::Text) return 0;
    const std::string typed(data->Buf, static_cast<size_t>(data->BufTextLen));
    const std::string kept = textFieldEntry(typed, entry->request->maxChars);
    // The field is rewritten only when the rule changed something, because the rewrite leaves the
    // cursor at the end and would disturb typing in the middle. DeleteChars and InsertChars also
    // keep ImGui's own length and cursor right.
    if (kept != typed) {
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, kept.c_str(), kept.c_str() + kept.size());
    }
    return 0;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  auto converted = entry->codec->fromUtf8(utf8Of(data->EventChar));
  // An empty conversion counts as a refusal just like a failed one. The flag makes the dialogs
  // show the note.
  if (!converted || converted->empty()) {
    entry->refused = true;
    return 1;
  }
  return 0;
}

}  // namespace

// Blocks until the dialog is closed. Without a shown window or an ImGui context it returns a
// default answer, the same as a cancel.
InputDialogAnswer SdlDialogs::inputDialog(const InputDialogRequest& request) {
  if (!window_.shown()) return {};
  // Handed to each toUtf8 call below: a byte reported to it appears as '?', so odd bytes do not
  // lose the rest of the text.
  auto question = [](std::string& out, uint8_t) { out += '?'; };
  Entry entry;
  entry.request = &request;
  entry.codec = &codec_;
  entry.caption = codec_.toUtf8(request.caption, question);
  entry.prompt = codec_.toUtf8(request.prompt, question);
  const std::string initial = codec_.toUtf8(request.text, question);
  // The atlas holds only characters that were asked for, so each fixed label is named here along
  // with the request's own texts, before the context is made.
  for (const char* label : {kDefaultLabel, kMinimumLabel, kMaximumLabel, kCharsLabel, kFullWidthNote, kTextTitle,
                            kRefusedNote, kCancelLabel}) {
    needGlyphs(label);
  }
  needGlyphs(entry.caption);
  needGlyphs(entry.prompt);
  needGlyphs(initial);
  if (!ensureContext()) return {};
  // Each Shift-JIS character takes at most three UTF-8 bytes.
  entry.text.assign(static_cast<size_t>(std::max(request.maxChars, 1)) * 2 * 3 + 1, '\0');
  // At most size - 1 bytes are copied, so the last zero stays as terminator. A maximum of 10
  // characters gives 10 * 2 * 3 + 1 = 61 bytes, of which the initial text may fill 60.
  std::copy_n(initial.begin(), std::min(initial.size(), entry.text.size() - 1), entry.text.begin());
  std::snprintf(entry.number.data(), entry.number.size(), "%u", request.initial);

  // The lambda may hold `entry` by reference because the loop ends before this method returns.
  runInputModal(entry.modal, [&] { drawInputFrame(entry); });
  return entry.answer;
}

// Draws a frame, waits for input, takes in what is queued and repeats until `done`. That is set by
// the buttons drawn in `frame`, or here by Escape, closing or a signal; the latter leave the
// answer untouched. The ImGui backends exist only for the duration of this call, while the context
// stays.
void SdlDialogs::runInputModal(ModalState& state, const std::function<void()>& frame) {
  SDL_Window* window = window_.sdlWindow();
  SDL_Renderer* renderer = window_.renderer();
  // The player could not see or answer the dialog in a minimised window.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
  // The context has to be current first, since the backends attach themselves to the current one.
  ImGui::SetCurrentContext(context_);
  useScale(static_cast<float>(std::max(window_.scale(), 1)));
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  // Set before text input starts; it asks SDL to let the system's input method show its own
  // candidate list.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_StartTextInput();
  // ImGui needs some frames after an input to show its full effect. While this count runs, waits
  // are short; each wait without an event lowers it, and at 0 the loop turns to the long idle
  // wait.
  int settle = kFramesAfterInput;
  while (!state.done) {
    frame();
    // The frame just drawn may have closed the dialog, and waiting for another event would delay
    // the answer.
    if (state.done) break;
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, settle > 0 ? kModalWaitMs : kIdleWaitMs) != 0;
    settle = got ? kFramesAfterInput : std::max(settle - 1, 0);
    // Takes in the events already queued before the next frame, so a burst of typing costs one
    // frame and not one per key. Once `done` is set, the rest stays in the queue.
    while (got && !state.done) {
      // What is typed or composed is in the atlas before the frame shows it.
      // The text field turns half-width characters into full-width ones.
      if (event.type == SDL_TEXTINPUT) {
        needGlyphs(event.text.text);
        // The limit is the byte size of the event's text array, which its character count cannot
        // exceed, so the maximum cuts nothing here.
        needGlyphs(textFieldEntry(event.text.text, static_cast<int>(sizeof(event.text.text))));
      }
      if (event.type == SDL_TEXTEDITING) needGlyphs(event.edit.text);
      ImGui_ImplSDL2_ProcessEvent(&event);
      switch (event.type) {
        case SDL_QUIT: state.done = true; break;
        case SDL_WINDOWEVENT:
          // Closing the window cancels the dialog; other window events go on to the pump, which
          // would otherwise miss them.
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) state.done = true;
          else pump_.accept(event);
          break;
        // Text still being composed is not in the field yet, so it is kept for the drawing methods
        // to show. Committed text ends the composition.
        case SDL_TEXTEDITING: state.composition = event.edit.text; break;
        case SDL_TEXTINPUT: state.composition.clear(); break;
        case SDL_KEYDOWN:
          // Escape cancels; Enter is OK unless the input method is composing.
          if (event.key.keysym.sym == SDLK_ESCAPE && state.composition.empty()) state.done = true;
          if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
              state.composition.empty()) {
            state.enter = true;
          }
          // The arrow keys step the number field (taken here: a press and its
          // release can come within one frame).
          if (event.key.keysym.sym == SDLK_UP) ++state.pendingStep;
          // Up and Down add up between frames: two presses up and one down leave 1.
          // drawNumberContents works the sum off.
          if (event.key.keysym.sym == SDLK_DOWN) --state.pendingStep;
          break;
        default: break;
      }
      if (!state.done) got = SDL_PollEvent(&event) != 0;
    }
    // Checked after each wait, so a signal is noticed without any event, at the latest when the
    // wait times out.
    if (!state.done && signalPending()) state.done = true;
  }
  // Undoes the setup in reverse, which lets the next dialog initialise the backends in the same
  // context again.
  SDL_StopTextInput();
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  // The window still holds the dialog's last frame at this point, hence the mark.
  window_.markExposed();
}

// Builds the interface first and paints afterwards, from back to front: game image, dimming,
// dialog. `contents` must only issue ImGui calls for this one frame.
void SdlDialogs::drawOverGame(bool dim, const std::function<void()>& contents) {
  SDL_Renderer* renderer = window_.renderer();
  // Has to come before NewFrame, because ImGui locks the font atlas while a frame is being built.
  refreshAtlas();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  contents();
  ImGui::Render();
  window_.drawImageAndOverlay();
  if (dim) {
    // Without blending the fill would ignore its alpha and cover the image in solid black. The
    // null rectangle means the whole target.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, kDimAlpha);
    SDL_RenderFillRect(renderer, nullptr);
  }
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer);
}

// Call it directly before BeginPopupModal, since the position applies to the next window begun.
// The popup is opened again if ImGui has closed it, so only `done` ends the dialog. The pivot of
// 0.5 puts the window's middle, not its corner, at the centre.
void SdlDialogs::beginCentredModal(const std::string& id) {
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
}

// One frame of any of the three kinds. The in-place edit leaves the game undimmed, as it is part
// of the picture; the other two are modal popups.
void SdlDialogs::drawInputFrame(Entry& entry) {
  const InputDialogRequest& request = *entry.request;
  drawOverGame(request.kind != InputDialogKind::Inplace, [&] {
    if (request.kind == InputDialogKind::Inplace) {
      drawInplaceContents(entry);
      return;
    }
    // The number dialog carries the caption it was given; the text dialog is
    // titled 文字入力 and shows its prompt inside.
    const std::string title = request.kind == InputDialogKind::Number ? entry.caption : std::string(kTextTitle);
    const std::string id = title + kInputId;
    beginCentredModal(id);
    // EndPopup belongs only to a BeginPopupModal that returned true.
    if (ImGui::BeginPopupModal(id.c_str(), nullptr, kModalFlags)) {
      if (request.kind == InputDialogKind::Number) drawNumberContents(entry);
      else drawTextContents(entry);
      ImGui::EndPopup();
    }
  });
}

// Within a frame the waiting key steps come first, so that the field already shows them, and OK
// comes last, so that it reads the newest text.
void SdlDialogs::drawNumberContents(Entry& entry) {
  const InputDialogRequest& request = *entry.request;
  const NumberRange range{request.minimum, request.maximum};
  // The up-down control: the arrow buttons and the keys Up and Down step
  // and wrap. A stepped value gets a fresh field (an active ImGui field
  // keeps its own copy of the text), which takes the focus again.
  auto step = [&](int direction) {
    // Text that does not parse steps from the initial value: with initial 5 and an empty field, Up
    // starts from 5.
    const auto typed = parseNumberEntry(entry.number.data(), range);
    const uint16_t next = stepNumber(range, typed.value_or(request.initial), direction);
    std::snprintf(entry.number.data(), entry.number.size(), "%u", next);
    ++entry.fieldGeneration;
    entry.focus = true;
  };
  // Counts back to 0, so each key press steps once.
  for (; entry.modal.pendingStep > 0; --entry.modal.pendingStep) step(1);
  for (; entry.modal.pendingStep < 0; ++entry.modal.pendingStep) step(-1);
  if (entry.focus) {
    // Applies to the next widget, so it has to stand before the field and not after it.
    ImGui::SetKeyboardFocusHere();
    entry.focus = false;
  }
  ImGui::SetNextItemWidth(kFieldWidth * 0.5f * scale_);
  // A step turns "##value0" into "##value1", which ImGui sees as a new field and therefore fills
  // from the buffer.
  const std::string id = "##value" + std::to_string(entry.fieldGeneration);
  // The decimal filter also lets signs, points and operators through, so the text still has to be
  // parsed on OK.
  const bool enter = ImGui::InputText(id.c_str(), entry.number.data(), entry.number.size(),
                                      ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_AutoSelectAll |
                                          ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if (ImGui::ArrowButton("##up", ImGuiDir_Up)) step(1);
  ImGui::SameLine();
  if (ImGui::ArrowButton("##down", ImGuiDir_Down)) step(-1);
  ImGui::Text("%s %5u   %s %5u   %s %5u", kDefaultLabel, request.initial, kMinimumLabel, request.minimum,
              kMaximumLabel, request.maximum);
  if (entry.invalidNumber) ImGui::TextColored(ImVec4(0.7f, 0.0f, 0.0f, 1.0f), "%u - %u", range.low(), range.high());
  ImGui::Spacing();
  // The button stands first in the condition because it is drawn by being called; after `enter ||`
  // it would be missing in the frame Enter is pressed.
  const bool ok = ImGui::Button("OK", ImVec2(kButtonWidth * scale_, 0.0f)) || enter;
  ImGui::SameLine();
  if (ImGui::Button(kCancelLabel, ImVec2(kButtonWidth * scale_, 0.0f))) entry.modal.done = true;
  if (ok) {
    if (auto value = parseNumberEntry(entry.number.data(), range)) {
      entry.answer.ok = true;
      entry.answer.value = *value;
      entry.modal.done = true;
    } else {
      entry.invalidNumber = true;  // the dialog stays open
    }
  }
}

// Shows the prompt, the field, the composition and the limits. filterCharacter corrects the field
// while typing, so there is no error state like that of the number dialog.
void SdlDialogs::drawTextContents(Entry& entry) {
  const InputDialogRequest& request = *entry.request;
  ImGui::TextUnformatted(entry.prompt.c_str());
  if (entry.focus) {
    ImGui::SetKeyboardFocusHere();
    entry.focus = false;
  }
  ImGui::SetNextItemWidth(kFieldWidth * scale_);
  const bool enter = ImGui::InputText("##text", entry.text.data(), entry.text.size(),
                                      ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackEdit |
                                          ImGuiInputTextFlags_AutoSelectAll |
                                          ImGuiInputTextFlags_EnterReturnsTrue,
                                      filterCharacter, &entry);
  // Refers to the last item, so it must follow the field directly. The rectangle tells the input
  // method where to place its candidates.
  const ImVec2 field = ImGui::GetItemRectMin();
  const ImVec2 fieldEnd = ImGui::GetItemRectMax();
  SDL_Rect rect{static_cast<int>(field.x), static_cast<int>(field.y), static_cast<int>(fieldEnd.x - field.x),
                static_cast<int>(fieldEnd.y - field.y)};
  SDL_SetTextInputRect(&rect);
  if (!entry.modal.composition.empty()) ImGui::TextColored(ImVec4(0.0f, 0.0f, 0.6f, 1.0f), "%s", entry.modal.composition.c_str());
  ImGui::Text("%s %d %s", kMaximumLabel, request.maxChars, kCharsLabel);
  ImGui::TextUnformatted(kFullWidthNote);
  if (entry.refused) ImGui::TextColored(ImVec4(0.7f, 0.0f, 0.0f, 1.0f), "%s", kRefusedNote);
  ImGui::Spacing();
  // An Enter that accepts a composition must not close the dialog as well.
  const bool ok = ImGui::Button("OK", ImVec2(kButtonWidth * scale_, 0.0f)) || (enter && entry.modal.composition.empty());
  ImGui::SameLine();
  if (ImGui::Button(kCancelLabel, ImVec2(kButtonWidth * scale_, 0.0f))) entry.modal.done = true;
  if (ok) finishText(entry);
}

// The box is sized for square full-width characters in window pixels: font size 16, 10 characters
// and scale 2 give a height of 32, a width of 320 and a window of 326 by 36.
void SdlDialogs::drawInplaceContents(Entry& entry) {
  const InputDialogRequest& request = *entry.request;
  const ImagePoint topLeft = window_.toWindow({request.x, request.y});
  const float scale = static_cast<float>(std::max(window_.scale(), 1));
  const float height = static_cast<float>(std::max(request.fontSize, 1)) * scale;
  const float width = static_cast<float>(std::max(request.maxChars, 1)) * height;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(topLeft.x), static_cast<float>(topLeft.y)));
  ImGui::SetNextWindowSize(ImVec2(width + 6.0f, height + 4.0f));
  // Begin reads the padding, so the style is pushed before it and popped after End.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2.0f, 2.0f));
  if (ImGui::Begin("##vantor-inplace", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    if (entry.focus) {
      ImGui::SetKeyboardFocusHere();
      entry.focus = false;
    }
    // The factor works on top of the font's drawn size, kFontSize * scale_: a box height of 24
    // against 32 gives 0.75. The lower bound keeps tiny boxes from shrinking the text away.
    ImGui::SetWindowFontScale(std::max(height / (kFontSize * scale_), 0.5f / scale_));
    ImGui::SetNextItemWidth(-1.0f);
    const bool enter = ImGui::InputText("##inplace", entry.text.data(), entry.text.size(),
                                        ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_AutoSelectAll |
                                            ImGuiInputTextFlags_EnterReturnsTrue,
                                        filterCharacter, &entry);
    SDL_Rect rect{topLeft.x, topLeft.y, static_cast<int>(width), static_cast<int>(height)};
    SDL_SetTextInputRect(&rect);
    // The box has no buttons: Enter accepts here, and Escape cancels in runInputModal.
    if (enter && entry.modal.composition.empty()) finishText(entry);
  }
  // Unlike EndPopup, End is due whatever Begin returned.
  ImGui::End();
  ImGui::PopStyleVar();
  // The composition and the refusal note just below the box.
  if (!entry.modal.composition.empty() || entry.refused) {
    // The box is height + 4 tall, so the note starts two pixels below it.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(topLeft.x), static_cast<float>(topLeft.y) + height + 6.0f));
    // The note takes neither input nor focus, or its appearance would interrupt typing in the box.
    ImGui::Begin("##vantor-inplace-note", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    if (!entry.modal.composition.empty()) ImGui::TextUnformatted(entry.modal.composition.c_str());
    if (entry.refused) ImGui::TextUnformatted(kRefusedNote);
    ImGui::End();
  }
}

// Accepts the text and closes the dialog. The text input's rule is applied once more to what is
// handed over, while in-place text is taken as typed. The Shift-JIS form is cut to two bytes per
// character, so a maximum of 10 allows 20 bytes, and a negative maximum allows none.
void SdlDialogs::finishText(Entry& entry) {
  std::string typed = entry.text.data();
  if (entry.request->kind == InputDialogKind::Text) typed = textFieldEntry(typed, entry.request->maxChars);
  EnteredText entered = enteredTextToShiftJis(codec_, typed);
  entry.answer.ok = true;
  entry.answer.text = std::string(cutShiftJis(entered.sjis, static_cast<size_t>(std::max(entry.request->maxChars, 0)) * 2));
  entry.modal.done = true;
}

}  // namespace vantor::platform
