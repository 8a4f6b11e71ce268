// The game window on SDL: a renderer and a streaming texture showing the
// frame that presenting threads draw into. The frame is uploaded and shown
// on the main thread during its pumps; the window is the game image times
// an integer scale, or the desktop in full-screen with the image centred.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/overlay.h"
#include "platform/sdl/menu_bar.h"
#include "platform/sdl/window_geometry.h"
#include "platform/text_codec.h"
#include "platform/window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

namespace vantor::platform {

struct SdlWindowOptions {
  int scale = 0;              // 0: the largest that fits the desktop
  bool fit = false;           // the image fills the window (aspect kept), else integer scales
  bool linearFilter = false;  // else nearest
  bool fullScreen = false;    // full-screen whatever the caller asks
  RendererChoice renderer = RendererChoice::Auto;
};

class SdlWindow final : public Window {
 public:
  SdlWindow(TextCodec& codec, SdlWindowOptions options) : codec_(codec), options_(options) {}
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool create(const WindowParams& params) override;
  void destroy() override;
  bool alive() const override { return window_ != nullptr; }
  void setCaption(const std::string& sjisCaption) override;
  void show() override;
  void hide() override;
  void minimize() override;
  // Shows the window above the others (restored when minimised).
  void raise();
  Size clientSize() const override { return image_; }
  bool resizeClient(int width, int height) override;
  void setFullScreen(bool on, Size logical) override;
  // The classic display modes that fit the desktop, and the desktop.
  std::vector<Size> displayModes() const override;
  void setMenu(const Menu* menu) override;
  StripChoice runMenuStrip(const Menu& menu) override;
  Size desktopSize() const override;
  int desktopDepth() const override;
  Frame* borrowFrame() override;
  void returnFrame(Frame* frame) override;
  Size snapshot(std::vector<uint32_t>& pixels) override;

  // For the pump and the dialogs; main thread only.
  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  uint32_t windowId() const;
  // The integer scale of the framed window: the chosen one, or the one the
  // player's resizing gave it.
  int scale() const { return scale_; }
  const SdlWindowOptions& options() const { return options_; }
  // The framed window's size changed (the player resized it).
  void noteResized();
  bool fullScreen() const { return fullScreen_; }
  // Shown (not hidden); a box can be drawn in it.
  bool shown() const;
  // The whole client area must be drawn again at the next present.
  void markExposed() { exposed_ = true; }
  // True when a presenting thread changed the frame since the last upload.
  bool frameChanged() const { return dirty_.load(std::memory_order_acquire); }
  // Shows the frame when it changed (at most every kMinPresentIntervalMs)
  // or when the window was exposed.
  void presentIfNeeded(uint32_t nowTicks);
  // Milliseconds until presentIfNeeded would show a changed frame.
  uint32_t untilPresent(uint32_t nowTicks) const;
  // Called (on the drawing thread) when a returned frame makes the window's
  // image change, so that the main thread shows it; set before any thread
  // draws.
  void onFrameChanged(std::function<void()> changed) { frameChangedHook_ = std::move(changed); }
  // Uploads a changed frame and draws the image, letterboxed, and the
  // menu bar (unless `withBar` is false) into the back buffer without
  // presenting it.
  void drawImage(bool withBar = true);
  // drawImage() and the overlay over it: what a dialog shows under itself.
  void drawImageAndOverlay();
  // Hands an input event to the framed window's menu bar first: true when
  // the bar took it (the game must not see it).
  bool menuTakes(const SDL_Event& event);
  // What the player chose in the menu bar since the last call.
  std::optional<StripChoice> takeMenuChoice() { return menuBar_.takeChoice(); }
  // The bar has frames to show (a click in progress, an open menu).
  bool menuWantsFrames() const { return menuHeight() > 0 && menuBar_.wantsFrames(); }
  // The menu bar's height in output pixels (0 without one, and in full
  // screen).
  int menuHeight() const;
  // The menu bar's height in window pixels.
  int menuHeightInWindow() const;
  // A point in window coordinates as a game-image pixel.
  ImagePoint toImage(int windowX, int windowY) const;
  // The same without clamping to the image (pointer polls must see when
  // the pointer is outside it), and back: a game-image pixel in window
  // coordinates.
  ImagePoint toImageUnclamped(int windowX, int windowY) const;
  ImagePoint toWindow(ImagePoint point) const;

  // What is drawn over the image at each frame (not owned; null: none).
  // Main thread.
  void setOverlay(SdlOverlay* overlay) {
    overlay_ = overlay;
    exposed_ = true;
  }
  SdlOverlay* overlay() const { return overlay_; }

  static constexpr uint32_t kMinPresentIntervalMs = 8;

 private:
  bool takeFrame(bool wait);
  void releaseFrame() { lent_.store(false, std::memory_order_release); }
  bool makeTexture();
  Placement placement() const;
  // The desktop of the window's display, and the part of it a framed
  // window may use.
  SDL_Rect displayBounds(bool usable) const;
  // Sizes the framed window to the image times the scale and the menu
  // bar, centred on the desktop or where it is.
  void frameWindow(bool centre = true);
  // Draws the strip (the bar at `offset`) over the image and shows it.
  void drawStrip(float scale, int offset);
  ImagePoint windowToOutput(int windowX, int windowY) const;

  TextCodec& codec_;
  SdlWindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Size image_{640, 400};
  int scale_ = 1;
  bool fullScreen_ = false;
  bool exposed_ = false;
  bool presented_ = false;  // a frame has been shown (the menu bar waits for the first)
  bool scaleReported_ = false;
  bool hasMenu_ = false;
  SdlMenuBar menuBar_{codec_};
  // Where the framed window was when full screen began.
  int framedX_ = 0;
  int framedY_ = 0;
  bool framedPlaced_ = false;
  uint32_t lastPresent_ = 0;

  // The frame: written by whichever thread has it lent, read by the main
  // thread under the same flag.
  std::vector<uint32_t> pixels_;
  Frame frame_;
  std::atomic<bool> lent_{false};
  std::atomic<bool> dirty_{false};
  std::atomic<bool> drawingAllowed_{false};
  std::function<void()> frameChangedHook_;
  SdlOverlay* overlay_ = nullptr;
};

}  // namespace vantor::platform
