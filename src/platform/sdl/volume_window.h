// The volume window on SDL: a modeless Dear ImGui window "Mixer" drawn
// over the game image at every frame while it is open, with a slider (the
// top is loud), a mute box and a fade bar per line and the three input
// lists. It has an ImGui context of its own, so a message box can come
// and go while it is open. Clicks and keys that are its own never reach
// the game's polls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/overlay.h"
#include "platform/sdl/window.h"
#include "platform/volume_window.h"

struct ImGuiContext;

namespace vantor::platform {

class SdlVolumeWindow final : public SdlOverlay {
 public:
  explicit SdlVolumeWindow(SdlWindow& window) : window_(window) {}
  ~SdlVolumeWindow() override;
  SdlVolumeWindow(const SdlVolumeWindow&) = delete;
  SdlVolumeWindow& operator=(const SdlVolumeWindow&) = delete;

  // False when it is open already or the game window has no renderer.
  bool open(VolumeWindowModel& model);
  void close();
  bool isOpen() const { return model_ != nullptr; }

  bool takeEvent(const SDL_Event& event) override;
  bool wantsFrame(uint32_t nowTicks) override;
  void draw(SDL_Renderer* renderer, uint32_t nowTicks) override;
  void release() override { close(); }

 private:
  bool ensureContext();
  bool inside(int x, int y) const;
  void drawLine(int line, const VolumeLineView& view);
  void drawInput(int input, const VolumeInputView& view);
  void sliderKeys();
  void trackPointer(const SDL_Event& event);

  SdlWindow& window_;
  VolumeWindowModel* model_ = nullptr;
  ImGuiContext* context_ = nullptr;
  std::vector<uint16_t> glyphRanges_;  // the characters of the window's texts
  bool contextFailed_ = false;
  float scale_ = 1.0f;
  std::optional<VolumeWindowView> shown_;  // what the last frame showed
  int framesDue_ = 0;      // frames still to draw after input
  uint32_t lastFrame_ = 0;
  bool closeAsked_ = false;
  // Where the window was in the last frame (window coordinates).
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool focused_ = false;    // the player clicked into it last
  uint32_t captured_ = 0;   // mouse buttons pressed inside it, still held
  int selectedLine_ = -1;   // the slider the keys move
  int mouseX_ = -100000, mouseY_ = -100000;  // the pointer, window coordinates
  uint32_t buttonsDown_ = 0;     // ImGui's button bits
  uint32_t buttonsPressed_ = 0;  // pressed since the last frame
};

}  // namespace vantor::platform
