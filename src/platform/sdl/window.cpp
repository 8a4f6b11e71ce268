/*
 * Keeps the game image in memory, lets one thread at a time draw into it, and shows it through an
 * SDL texture. borrowFrame() and returnFrame() pass the frame out and back under the flag lent_;
 * returning it sets dirty_, and the main thread's presentIfNeeded() then uploads the pixels in
 * drawImage(), adds menu bar and overlay, and presents. exposed_ asks for a redraw even when the
 * pixels are the same. Code that replaces pixels_ or tears the window down takes lent_ first.
 * Drawing and pointer mapping both go through placement(), so clicks land on what is shown.
 */
#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/sdl/renderer_choice.h"
#include "platform/signals.h"

namespace vantor::platform {

SdlWindow::~SdlWindow() { destroy(); }

// Asks about the window's display, or display 0 while there is no window or SDL cannot tell. When
// the usable area cannot be read, the whole display's bounds stand in for it.
SDL_Rect SdlWindow::displayBounds(bool usable) const {
  const int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect bounds{0, 0, 0, 0};
  if (!usable || SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
  return bounds;
}

// Starts from a clean state by destroying an earlier window. On each failure no window is left, so
// alive() is false and borrowFrame() gives null.
bool SdlWindow::create(const WindowParams& params) {
  destroy();
  if (params.clientWidth <= 0 || params.clientHeight <= 0) return false;
  image_ = {params.clientWidth, params.clientHeight};
  fullScreen_ = params.fullScreen || options_.fullScreen;
  const SDL_Rect usable = displayBounds(true);
  // A 640x400 image with 1920x1040 usable gives 3 by width and 2 by height, so 2 is used; asking
  // for 3 also gives 2 and is reported once per object.
  scale_ = chooseScale(options_.scale, image_, {usable.w, usable.h});
  if (options_.scale > scale_ && !scaleReported_) {
    std::fprintf(stderr, "vantor36: --scale %d does not fit the desktop (%d x %d): using %d\n", options_.scale, usable.w,
                 usable.h, scale_);
    scaleReported_ = true;
  }

  // Full screen asks the window manager, and without one the window
  // itself covers the desktop, so it is the desktop's size either way.
  const SDL_Rect desktop = displayBounds(false);
  // The window starts hidden and appears with show(), so the caller can still set the caption,
  // menu or size unseen.
  uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  std::string caption = codec_.toUtf8(params.caption, [](std::string& out, uint8_t) { out += '?'; });
  if (fullScreen_) {
    window_ = SDL_CreateWindow(caption.c_str(), desktop.x, desktop.y, desktop.w, desktop.h, flags);
  } else {
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, image_.width * scale_,
                               image_.height * scale_ + menuHeight(), flags);
  }
  if (window_ == nullptr) {
    std::fprintf(stderr, "vantor36: cannot create the window: %s\n", SDL_GetError());
    return false;
  }
  renderer_ = makeRenderer(window_, options_.renderer);
  if (renderer_ == nullptr) {
    std::fprintf(stderr, "vantor36: cannot create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  if (!makeTexture()) {
    destroy();
    return false;
  }
  // Drawing is still off here, but a thread that passed borrowFrame()'s first check earlier may
  // hold the flag for a moment, so the buffer is replaced only once the flag is ours.
  takeFrame(true);
  pixels_.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height), 0);
  frame_ = {pixels_.data(), image_.width, image_.height, image_.width};
  dirty_ = true;
  exposed_ = true;
  releaseFrame();
  // Set last, when frame_ points at the finished buffer: from here on borrowFrame() can succeed.
  drawingAllowed_ = true;
  return true;
}

// The texture has the image's size, so it is made anew whenever image_ changes. Its format has 32
// bits per pixel, matching pixels_, and streaming access suits the frequent uploads. After a
// failure texture_ is null.
bool SdlWindow::makeTexture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, image_.width,
                               image_.height);
  if (texture_ == nullptr) {
    std::fprintf(stderr, "vantor36: cannot create the screen texture: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetTextureScaleMode(texture_, options_.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

// Clearing drawingAllowed_ before waiting for the frame stops new borrowers, so the wait ends with
// the current one. The calling thread must not hold the frame itself, or the wait never ends. A
// second call finds no window and returns.
void SdlWindow::destroy() {
  drawingAllowed_ = false;
  if (window_ == nullptr) return;
  menuBar_.unbind();
  // A presenting thread may still hold the frame: wait until it is back,
  // and keep it, so that nobody draws while the window goes away.
  takeFrame(true);
  // The overlay is released while the renderer still exists, because it may have drawn with it;
  // the pointer is dropped too, so a new window starts without an overlay.
  if (overlay_ != nullptr) overlay_->release();
  overlay_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  releaseFrame();
}

// lent_ works as a spin lock that is not re-entrant. The acquire here pairs with the release in
// releaseFrame(), so the new holder sees the pixels the last one wrote. The weak exchange may fail
// even on a free flag: with `wait` the loop tries again, without it the caller must cope with
// false. `expected` is reset on each turn because a failed exchange overwrites it.
bool SdlWindow::takeFrame(bool wait) {
  for (;;) {
    bool expected = false;
    if (lent_.compare_exchange_weak(expected, true, std::memory_order_acquire)) return true;
    if (!wait) return false;
    std::this_thread::yield();
  }
}

// Does not wait: null means that drawing is off or the frame is taken, be it by another thread or
// by an upload.
Frame* SdlWindow::borrowFrame() {
  if (!drawingAllowed_.load(std::memory_order_acquire)) return nullptr;
  bool expected = false;
  if (!lent_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return nullptr;
  // destroy() may have run between the first check and the exchange. It clears drawingAllowed_
  // before it releases the flag, so a thread that gets the flag afterwards sees false here and
  // backs out.
  if (!drawingAllowed_.load(std::memory_order_acquire)) {
    releaseFrame();
    return nullptr;
  }
  return &frame_;
}

// dirty_ is set while the frame is still held, and drawImage() clears it under the same flag, so
// the two cannot cross. The hook runs after the release and just for the change from clean to
// dirty: three frames returned before one upload call it once.
void SdlWindow::returnFrame(Frame* frame) {
  if (frame != &frame_) return;
  const bool wasDirty = dirty_.exchange(true, std::memory_order_acq_rel);
  releaseFrame();
  if (!wasDirty && frameChangedHook_) frameChangedHook_();
}

// Waits for a drawing thread to finish, so the copy is not a half-drawn image. The rows are packed
// without gaps. destroy() keeps pixels_, so the last image can still be read after the window is
// gone.
Size SdlWindow::snapshot(std::vector<uint32_t>& pixels) {
  if (pixels_.empty()) {
    pixels.clear();
    return {};
  }
  takeFrame(true);
  pixels = pixels_;
  Size size{frame_.width, frame_.height};
  releaseFrame();
  return size;
}

void SdlWindow::setCaption(const std::string& sjisCaption) {
  if (window_ == nullptr) return;
  std::string caption = codec_.toUtf8(sjisCaption, [](std::string& out, uint8_t) { out += '?'; });
  SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlWindow::show() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  exposed_ = true;
}

void SdlWindow::hide() {
  if (window_ != nullptr) SDL_HideWindow(window_);
}

void SdlWindow::raise() {
  if (window_ == nullptr || !shown()) return;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
  exposed_ = true;
}

void SdlWindow::minimize() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

bool SdlWindow::shown() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0;
}

uint32_t SdlWindow::windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

// Without a window, or at the same size, it reports success and changes nothing. Otherwise the new
// image starts black, and the flag is held while pixels_ is reallocated, since a borrower's Frame
// points into it. In full screen the window keeps its size and only the image changes.
bool SdlWindow::resizeClient(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (window_ == nullptr) return true;
  if (width == image_.width && height == image_.height) return true;
  takeFrame(true);
  image_ = {width, height};
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  frame_ = {pixels_.data(), width, height, width};
  bool ok = makeTexture();
  dirty_ = true;
  exposed_ = true;
  releaseFrame();
  if (!fullScreen_) {
    // A shown window keeps its centre where it is; a new one is centred
    // on the desktop.
    int x = 0;
    int y = 0;
    int oldWidth = 0;
    int oldHeight = 0;
    const bool keep = shown();
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
    frameWindow(!keep);
    // The size is read back because the window manager may not grant the one asked for. Going from
    // 640 to 800 wide at x = 500 moves the window to 500 - 160 / 2 = 420; positions stop at 0.
    if (keep) {
      int newWidth = 0;
      int newHeight = 0;
      SDL_GetWindowSize(window_, &newWidth, &newHeight);
      SDL_SetWindowPosition(window_, std::max(0, x - (newWidth - oldWidth) / 2), std::max(0, y - (newHeight - oldHeight) / 2));
    }
  }
  return ok;
}

// For the framed window only. An image too large for the usable area is placed at the area's top
// left corner, not beyond it.
void SdlWindow::frameWindow(bool centre) {
  const SDL_Rect usable = displayBounds(true);
  const int width = image_.width * scale_;
  const int height = image_.height * scale_ + menuHeight();
  SDL_SetWindowSize(window_, width, height);
  if (centre) {
    SDL_SetWindowPosition(window_, usable.x + std::max(0, (usable.w - width) / 2),
                          usable.y + std::max(0, (usable.h - height) / 2));
  }
}

// Being 0 in full screen, this also switches off the bar's drawing, its events and its rows in
// placement().
int SdlWindow::menuHeight() const { return hasMenu_ && !fullScreen_ ? SdlMenuBar::kHeight * scale_ : 0; }

// Event positions are in window coordinates, while menuHeight() counts output pixels. With 1600
// output rows for 800 window rows, a bar of 40 is 20 high here. Without a usable output size the
// height is passed on unconverted.
int SdlWindow::menuHeightInWindow() const {
  int windowHeight = 0;
  int outputHeight = 0;
  SDL_GetWindowSize(window_, nullptr, &windowHeight);
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, nullptr, &outputHeight) != 0 || outputHeight <= 0) {
    return menuHeight();
  }
  return static_cast<int>(static_cast<int64_t>(menuHeight()) * windowHeight / outputHeight);
}

// Rounds down, so that the scaled image fits: a 1500x900 window without a menu shows 640x400 at
// min(2, 2) = 2. Full screen is left out, so scale_ still holds the framed scale when the player
// goes back.
void SdlWindow::noteResized() {
  if (window_ == nullptr || fullScreen_ || image_.width <= 0 || image_.height <= 0) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // The bar grows with the scale as the image does.
  const int rows = image_.height + (hasMenu_ ? SdlMenuBar::kHeight : 0);
  scale_ = std::max(1, std::min(width / image_.width, height / rows));
}

// The image size and the mode change independently: a new logical size is applied even when `on`
// is the current state. An empty or equal size keeps the image and its pixels.
void SdlWindow::setFullScreen(bool on, Size logical) {
  if (window_ == nullptr) return;
  if (logical.width > 0 && logical.height > 0 && (logical.width != image_.width || logical.height != image_.height)) {
    takeFrame(true);
    image_ = logical;
    pixels_.assign(static_cast<size_t>(logical.width) * static_cast<size_t>(logical.height), 0);
    frame_ = {pixels_.data(), logical.width, logical.height, logical.width};
    makeTexture();
    dirty_ = true;
    releaseFrame();
  }
  exposed_ = true;
  if (on == fullScreen_) return;
  if (on) {
    // Alt+Enter back puts the framed window where it was.
    SDL_GetWindowPosition(window_, &framedX_, &framedY_);
    framedPlaced_ = true;
    fullScreen_ = true;
    const SDL_Rect desktop = displayBounds(false);
    SDL_SetWindowPosition(window_, desktop.x, desktop.y);
    SDL_SetWindowSize(window_, desktop.w, desktop.h);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // Cleared before frameWindow(), whose menuHeight() would otherwise leave out the bar. A window
    // that was created in full screen has no remembered place and is centred.
    fullScreen_ = false;
    SDL_SetWindowFullscreen(window_, 0);
    SDL_RestoreWindow(window_);
    frameWindow(!framedPlaced_);
    if (framedPlaced_) SDL_SetWindowPosition(window_, framedX_, framedY_);
  }
}

std::vector<Size> SdlWindow::displayModes() const {
  // No mode is ever switched to: the modes are the classic ones that fit
  // the desktop, then the desktop itself, each shown scaled to the desktop.
  static constexpr Size kClassicModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
  const Size desktop = desktopSize();
  std::vector<Size> modes;
  for (Size mode : kClassicModes) {
    if (mode.width <= desktop.width && mode.height <= desktop.height) modes.push_back(mode);
  }
  if (desktop.width > 0 && desktop.height > 0) modes.push_back(desktop);
  return modes;
}

// The window is resized only when a bar appears or goes; exchanging one menu for another keeps its
// size. In full screen the change of height waits until frameWindow() runs on the way back.
void SdlWindow::setMenu(const Menu* menu) {
  const bool had = hasMenu_;
  hasMenu_ = menu != nullptr;
  if (menu != nullptr) menuBar_.setMenu(*menu);
  exposed_ = true;
  if (window_ == nullptr || fullScreen_ || had == hasMenu_) return;
  // The bar adds to the window's height; a window not shown yet is
  // centred with it.
  frameWindow(!shown());
}

bool SdlWindow::menuTakes(const SDL_Event& event) {
  // Before the first frame no bar is shown that an event could be for: its
  // set-up waits until that frame is out (see presentIfNeeded).
  if (!presented_ || menuHeight() == 0 || !menuBar_.bind(window_, renderer_)) return false;
  if (!menuBar_.take(event, menuHeightInWindow())) return false;
  exposed_ = true;
  return true;
}

// Presents by itself, outside presentIfNeeded(). drawImage() still uploads changed frames, so the
// game's picture can go on moving under the strip.
void SdlWindow::drawStrip(float scale, int offset) {
  drawImage();
  menuBar_.draw(scale, offset, true);
  SDL_RenderPresent(renderer_);
}

// Blocks the main thread in its own event loop until the player chooses, cancels or leaves the
// strip. A default StripChoice stands for no choice, as it does when the window is not in full
// screen.
StripChoice SdlWindow::runMenuStrip(const Menu& menu) {
  if (window_ == nullptr || !fullScreen_) return {};
  menuBar_.setMenu(menu);
  if (!menuBar_.bind(window_, renderer_)) return {};
  const Placement where = placement();
  // The strip grows with the image: 640 pixels shown 1920 wide give 3.0. It is not drawn smaller
  // than 1.0.
  const float scale = std::max(1.0f, image_.width > 0 ? static_cast<float>(where.width) / image_.width : 1.0f);
  const int height = static_cast<int>(SdlMenuBar::kHeight * scale);
  // The strip slides down from above the desktop, a row at a time.
  for (int offset = -height; offset <= 0; ++offset) drawStrip(scale, offset);
  std::optional<StripChoice> choice;
  for (;;) {
    SDL_Event event;
    // Waits up to 16 ms for the first event, then empties the queue before drawing once, so an
    // idle strip still redraws about 60 times a second. Once a choice is made the remaining events
    // stay queued.
    bool got = SDL_WaitEventTimeout(&event, 16) != 0;
    while (got && !choice) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        choice = StripChoice{StripChoice::Kind::Close, 0};
      } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && !menuBar_.menuOpen()) {
        choice = StripChoice{};
      } else {
        // Everything is the strip's while it is open.
        menuBar_.take(event, height);
      }
      if (!choice) got = SDL_PollEvent(&event) != 0;
    }
    if (!choice) choice = menuBar_.takeChoice();
    if (choice) break;
    int y = 0;
    SDL_GetMouseState(nullptr, &y);
    // The pointer left the strip with no menu open: it closes.
    if ((y > height && !menuBar_.menuOpen()) || signalPending()) break;
    drawStrip(scale, 0);
  }
  // The strip is still on the screen, so the next present must redraw even if the game's frame has
  // not changed.
  exposed_ = true;
  return choice.value_or(StripChoice{});
}

Size SdlWindow::desktopSize() const {
  SDL_DisplayMode mode;
  int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
  return {mode.w, mode.h};
}

int SdlWindow::desktopDepth() const {
  SDL_DisplayMode mode;
  int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 32;
  // An XRGB desktop counts as 32 bits, as the system reports it.
  if (SDL_BYTESPERPIXEL(mode.format) == 4) return 32;
  // A 16-bit 565 desktop has 2 bytes per pixel and gives 16; a 4-byte format with 24 colour bits
  // has already returned 32.
  return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

Placement SdlWindow::placement() const {
  int width = 0;
  int height = 0;
  if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return {};
  // The menu bar's rows are above the image.
  const int bar = std::min(menuHeight(), height);
  // In output pixels. With a bar of 40, a 640x400 image in 1280x840 gets the 800 rows below it:
  // factor 2, moved down by 40.
  Placement where = placeImage(image_, {width, height - bar}, !options_.fit);
  where.y += bar;
  return where;
}

void SdlWindow::drawImage(bool withBar) {
  if (renderer_ == nullptr) return;
  // Does not wait for a drawing thread: if the frame is lent out, the texture keeps the previous
  // image and dirty_ stays set for a later try. The pitch counts pixels, hence the multiplication:
  // 640 pixels are 2560 bytes.
  if (dirty_.load(std::memory_order_acquire) && takeFrame(false)) {
    dirty_.store(false, std::memory_order_relaxed);
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), frame_.pitch * static_cast<int>(sizeof(uint32_t)));
    releaseFrame();
  }
  // Black fills the borders that the image leaves free, and replaces whatever the back buffer held
  // after the last present.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Placement where = placement();
  SDL_Rect target{where.x, where.y, where.width, where.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  // The menu bar belongs to the picture, also behind a dialog.
  if (withBar && menuHeight() > 0 && menuBar_.bind(window_, renderer_)) {
    menuBar_.draw(static_cast<float>(scale_), 0, false);
  }
}

void SdlWindow::drawImageAndOverlay() {
  drawImage();
  if (renderer_ != nullptr && overlay_ != nullptr) overlay_->draw(renderer_, SDL_GetTicks());
}

void SdlWindow::presentIfNeeded(uint32_t nowTicks) {
  if (renderer_ == nullptr) return;
  const bool overlayDue = overlay_ != nullptr && overlay_->wantsFrame(nowTicks);
  if (!exposed_ && !overlayDue) {
    if (!dirty_.load(std::memory_order_acquire)) return;
    // Holds back changed frames only; exposure and a due overlay pass at once. A frame held back
    // stays dirty, so it is not lost. The unsigned difference stays right when the tick counter
    // wraps.
    if (nowTicks - lastPresent_ < kMinPresentIntervalMs) return;
  }
  // The first frame goes out before the menu bar's font and ImGui set-up,
  // and so does a frame with a new image while the bar is not set up (the
  // game's first text, drawn meanwhile): the bar comes with the next one,
  // at once.
  const bool fresh = dirty_.load(std::memory_order_acquire);
  // `fresh` had to be read before drawImage(), which clears dirty_.
  const bool withBar = presented_ && (!fresh || menuBar_.ready(window_, renderer_));
  drawImage(withBar);
  if (overlay_ != nullptr) overlay_->draw(renderer_, nowTicks);
  SDL_RenderPresent(renderer_);
  presented_ = true;
  // Stays set while the bar was left out or still has frames to show, so the next call draws
  // without waiting for the interval. Without a bar it is cleared.
  exposed_ = menuHeight() > 0 && (!withBar || menuBar_.wantsFrames());
  lastPresent_ = nowTicks;
}

// Takes it that a frame has changed and does not check dirty_. With the last present at 1000, a
// call at 1003 gives 5 and one at 1008 gives 0.
uint32_t SdlWindow::untilPresent(uint32_t nowTicks) const {
  const uint32_t since = nowTicks - lastPresent_;
  if (exposed_ || since >= kMinPresentIntervalMs) return 0;
  return kMinPresentIntervalMs - since;
}

ImagePoint SdlWindow::toImage(int windowX, int windowY) const {
  if (window_ == nullptr || renderer_ == nullptr) return {};
  ImagePoint output = windowToOutput(windowX, windowY);
  return mapToImage(output.x, output.y, placement(), image_);
}

ImagePoint SdlWindow::toImageUnclamped(int windowX, int windowY) const {
  if (window_ == nullptr || renderer_ == nullptr) return {};
  ImagePoint output = windowToOutput(windowX, windowY);
  return mapToImageUnclamped(output.x, output.y, placement(), image_);
}

// On a display with 1600 output pixels for 800 window units, x = 100 becomes 200. The 64-bit
// product cannot overflow, and an empty window size leaves the position as it is.
ImagePoint SdlWindow::windowToOutput(int windowX, int windowY) const {
  int windowWidth = 0;
  int windowHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  // Pointer positions come in window coordinates; the renderer may have
  // more pixels than that (high-density displays).
  int x = windowWidth > 0 ? static_cast<int>(static_cast<int64_t>(windowX) * outputWidth / windowWidth) : windowX;
  int y = windowHeight > 0 ? static_cast<int>(static_cast<int64_t>(windowY) * outputHeight / windowHeight) : windowY;
  return {x, y};
}

// Runs the steps of toImageUnclamped() backwards: image to output through the same placement, then
// output to window units.
ImagePoint SdlWindow::toWindow(ImagePoint point) const {
  if (window_ == nullptr || renderer_ == nullptr) return {};
  ImagePoint output = mapToOutput(point, placement(), image_);
  int windowWidth = 0;
  int windowHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  int x = outputWidth > 0 ? static_cast<int>(static_cast<int64_t>(output.x) * windowWidth / outputWidth) : output.x;
  int y = outputHeight > 0 ? static_cast<int>(static_cast<int64_t>(output.y) * windowHeight / outputHeight) : output.y;
  return {x, y};
}

}  // namespace vantor::platform
