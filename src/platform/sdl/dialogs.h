// Message boxes drawn with Dear ImGui: a modal over the game image in the
// game window, or, before that window exists, in a small window of its own.
// Japanese text comes from IPA Gothic; the atlas holds the characters of
// the texts shown so far, built again before a frame that brings new ones.
#pragma once

#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/sdl/events.h"
#include "platform/sdl/glyph_ranges.h"
#include "platform/sdl/volume_window.h"
#include "platform/sdl/window.h"
#include "platform/text_codec.h"

struct ImGuiContext;
struct ImGuiStyle;

namespace vantor::platform {

class SdlDialogs final : public Dialogs {
 public:
  // The boxes' own face is IPA Gothic, found through fontconfig: whatever
  // font the game's text is given, the boxes can always say what is wrong.
  SdlDialogs(SdlWindow& window, SdlEventPump& pump, TextCodec& codec, Files& files);
  ~SdlDialogs() override;
  SdlDialogs(const SdlDialogs&) = delete;
  SdlDialogs& operator=(const SdlDialogs&) = delete;

  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                       BoxButtons buttons) override;
  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption, BoxButtons buttons,
                       const std::string& detail) override;
  // The number, text and in-place input as ImGui modals over the game
  // image (input_dialogs.cpp). Text input goes through SDL's text input,
  // so the system's input method works, with its composition shown under
  // the field; characters with no Shift-JIS form are refused with a note.
  InputDialogAnswer inputDialog(const InputDialogRequest& request) override;
  // A small file browser as an ImGui modal over the game image
  // (file_dialog.cpp): the folder with its sub-folders and the files that
  // match the filter, the filter, and a name field.
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
  // The network dialog as an ImGui modal (network_dialog.cpp): create or
  // join, and the address field, editable only when joining.
  NetworkDialogAnswer networkDialog(const NetworkDialogRequest& request) override;
  // The modeless volume window over the game image (volume_window.cpp).
  bool openVolumeWindow(VolumeWindowModel& model) override { return volume_.open(model); }
  void closeVolumeWindow() override { volume_.close(); }
  bool volumeWindowOpen() const override { return volume_.isOpen(); }
  // The About box as an ImGui modal over the game image (about_box.cpp).
  AboutResult aboutBox(const AboutRequest& request) override;

  // Whether the atlas has a glyph of its own (not the fallback) for every
  // character of `utf8`; false before the first dialog.
  bool atlasHolds(std::string_view utf8) const;

  // The state of an open input dialog (input_dialogs.cpp), file dialog
  // (file_dialog.cpp) and network dialog (network_dialog.cpp).
  struct Entry;
  struct Browsing;
  struct NetworkEntry;
  struct About;

  static constexpr float kFontSize = 16.0f;
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kOwnWindowWidth = 480;
  static constexpr int kOwnWindowMinHeight = 160;

 private:
  struct Box {
    std::string caption;  // UTF-8, "Error" when the caller gave none
    std::string text;     // UTF-8
    std::string detail;   // UTF-8, may be empty
    BoxButtons buttons = BoxButtons::Ok;
  };

  bool ensureContext();
  // The characters of `utf8` are to be shown: the atlas gets them before
  // the next frame (refreshAtlas()).
  void needGlyphs(std::string_view utf8);
  // Builds the atlas again when texts brought characters it lacks; called
  // before each frame, outside ImGui's frame.
  void refreshAtlas();
  BoxAnswer showInGameWindow(const Box& box);
  BoxAnswer showInOwnWindow(const Box& box);
  BoxAnswer runModal(SDL_Window* window, SDL_Renderer* renderer, bool overGame, const Box& box);
  // Draws one frame; sets `answer` when a button was pressed.
  void drawFrame(SDL_Renderer* renderer, bool overGame, const Box& box, std::optional<BoxAnswer>& answer);
  void drawBoxContents(const Box& box, float wrapWidth, std::optional<BoxAnswer>& answer);
  // Height of the text and buttons of a box wrapped at `wrapWidth`.
  float contentHeight(const Box& box, float wrapWidth) const;
  int ownWindowHeight(const Box& box);
  // Boxes and dialogs grow with the window's integer scale: sizes, spacing
  // and type.
  void useScale(float scale);

  // What every modal dialog's loop keeps: whether it ended, the input
  // method's composition, and the Up and Down keys seen since the last frame.
  struct ModalState {
    bool done = false;
    std::string composition;
    int pendingStep = 0;
    bool enter = false;  // Enter pressed outside a composition since the last frame
  };
  // Runs a modal dialog over the game image until `state.done`: `frame`
  // draws one frame. Escape (outside a composition), closing the window or
  // a signal ends it.
  void runInputModal(ModalState& state, const std::function<void()>& frame);
  // One frame: the game image, dimmed when `dim`, and `contents` over it.
  void drawOverGame(bool dim, const std::function<void()>& contents);
  // Opens popup `id` if needed and places it in the middle of the window.
  static void beginCentredModal(const std::string& id);

  // Draws one frame of the input dialog; sets `entry.modal.done` when it ended.
  void drawInputFrame(Entry& entry);
  void drawNumberContents(Entry& entry);
  void drawTextContents(Entry& entry);
  void drawInplaceContents(Entry& entry);
  void finishText(Entry& entry);
  void drawFileFrame(SDL_Renderer* renderer, Browsing& browsing);
  void drawNetworkContents(NetworkEntry& entry);
  void drawAboutFrame(SDL_Renderer* renderer, About& about);
  // A modal over the game image: the window restored, this context with
  // the window's scale (when `scaled`) and the ImGui backends on it; then
  // each frame shown over the dimmed image; then the backends taken off.
  SDL_Renderer* beginOverGame(bool scaled);
  void presentOverGame(SDL_Renderer* renderer);
  void endOverGame();

  SdlWindow& window_;
  SdlEventPump& pump_;
  TextCodec& codec_;
  Files& files_;
  GlyphSet glyphs_;
  size_t builtGlyphs_ = 0;       // glyphs_.size() when the atlas was built
  std::vector<uint16_t> ranges_;  // the atlas's ranges, read when it builds
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<ImGuiStyle> baseStyle_;  // the style at scale 1
  float scale_ = 1.0f;
  int focus_ = 0;  // the box's button with the keyboard focus
  bool contextFailed_ = false;
  int networkFieldSerial_ = 0;
  SdlVolumeWindow volume_{window_};
};

}  // namespace vantor::platform
