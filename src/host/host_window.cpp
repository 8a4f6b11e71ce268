/*
 * Runs the game's main window: it creates it framed or full screen, turns platform events into
 * state changes, repaints and menu commands, and keeps a last image before the window goes. Events
 * enter through pumpWaiting, and commands from the menu or the full-screen strip meet in one
 * dispatcher. The display mode decides whether there is a menu bar and where the image sits in the
 * client. Quitting takes two stages: a flag is set and the run is told to end, then destroying the
 * window posts the quit event that stops the pumping.
 */
#include "host/host_window.h"

#include <algorithm>
#include <new>

#include "archive/configuration.h"
#include "host/display_modes.h"
#include "host/frame_cut.h"
#include "host/host_messages.h"

namespace vantor::host {

using platform::EventType;

HostWindow::HostWindow(platform::Platform& platform, RunControl& run)
    : platform_(platform),
      run_(run),
      window_(platform.window),
      caption_(kProductText) {}

HostWindow::~HostWindow() { window_.destroy(); }

// Modes other than 0 (framed) and 1 (full screen) are refused. The cached client size, the active
// flag and the menu are set before the window is shown.
bool HostWindow::create(int clientWidth, int clientHeight, int displayMode) {
  if (displayMode != 0 && displayMode != 1) return false;
  platform::Size desktop = platform_.window.desktopSize();
  // A framed client must be smaller than the desktop in both directions; one of exactly the
  // desktop's size already switches to full screen.
  if (displayMode == 0 && (clientWidth >= desktop.width || clientHeight >= desktop.height)) {
    platform_.dialogs.messageBox(kScreenTooSmallMessage, std::string(kProductText),
                                 platform::BoxButtons::Ok);
    displayMode = 1;
  }
  displayMode_ = displayMode;
  platform::WindowParams params;
  params.clientWidth = clientWidth;
  params.clientHeight = clientHeight;
  params.fullScreen = displayMode == 1;
  if (params.fullScreen) {
    // The full-screen client is the display mode for the image.
    const platform::Size mode = fullScreenSize(platform_.window.displayModes(), {clientWidth, clientHeight});
    params.clientWidth = mode.width;
    params.clientHeight = mode.height;
  }
  params.caption = caption_;
  if (!window_.create(params)) return false;
  // The size is read back from the window rather than taken from the request, because the window
  // may have come out different.
  platform::Size client = platform_.window.clientSize();
  clientWidth_ = client.width;
  clientHeight_ = client.height;
  active_ = true;
  refreshMenu();
  platform_.window.show();
  return true;
}

// Needs displayMode_ to be up to date: full screen removes the menu bar, while framed mode builds
// it anew from the current state. Methods that change what the menu shows call this afterwards.
void HostWindow::refreshMenu() {
  if (!window_.alive()) return;
  if (displayMode_ != 0) {
    platform_.window.setMenu(nullptr);
    return;
  }
  const platform::Menu bar = menu();
  platform_.window.setMenu(&bar);
}

platform::Size HostWindow::screenSize() const {
  // 640 × 400 stands in when no screen is attached or when it reports an empty size.
  platform::Size size{640, 400};
  if (screen_ != nullptr) screen_->visibleSize(size.width, size.height);
  if (size.width <= 0 || size.height <= 0) size = {640, 400};
  return size;
}

void HostWindow::textAdvanceOn() {
  if (textAdvance_) return;
  textAdvance_ = true;
  refreshMenu();
}

void HostWindow::textAdvanceOff() {
  if (!textAdvance_) return;
  textAdvance_ = false;
  refreshMenu();
}

void HostWindow::setMixerPresent(bool present) {
  mixerPresent_ = present;
  refreshMenu();
}

void HostWindow::setJoypadEnabled(bool on) {
  joypadEnabled_ = on;
  refreshMenu();
}

// Handles at most one event per call and does not wait for one. False means the quit event was
// taken, so the caller's loop should end.
bool HostWindow::pumpWaiting() {
  platform::Event event;
  if (!platform_.events.poll(event)) return true;
  if (event.type == EventType::Quit) return false;
  handle(event);
  return true;
}

void HostWindow::handle(const platform::Event& event) {
  switch (event.type) {
    case EventType::Close:
      confirmQuit();
      break;
    case EventType::Signal:
      // A signal ends the run without the question that Close asks.
      run_.end(EndReason::Signal);
      quitRequested_ = true;
      break;
    case EventType::ScriptExhausted:
      run_.end(EndReason::ScriptExhausted);
      quitRequested_ = true;
      break;
    case EventType::Activate:
      // Coming back repaints the screen.
      active_ = event.flag;
      if (active_) {
        if (screen_ != nullptr) screen_->paint();
      } else if (displayMode_ == 1 && window_.alive()) {
        // Another program took the desktop: the full-screen game steps aside.
        platform_.window.minimize();
      }
      break;
    // A new size also means the window is no longer minimized.
    case EventType::Resized:
      clientWidth_ = event.x;
      clientHeight_ = event.y;
      minimized_ = false;
      break;
    case EventType::Minimized:
      minimized_ = true;
      break;
    case EventType::Exposed:
      if (screen_ != nullptr) screen_->paint();
      break;
    case EventType::MouseMove:
      mouseX_ = event.x;
      mouseY_ = event.y;
      break;
    case EventType::CdNotify:
      if (cdNotified_) cdNotified_(event.code);
      break;
    case EventType::Socket:
      platform_.sockets.deliver(event);
      break;
    case EventType::FadeEnded:
      if (fadeEnded_) fadeEnded_();
      break;
    case EventType::Command:
      command(event.code);
      break;
    case EventType::PointerAtTop:
      // The strip is offered in full screen alone, where the menu bar has been removed.
      if (displayMode_ == 1) runMenuStrip();
      break;
    default:
      break;
  }
}

void HostWindow::confirmQuit() {
  std::string question = title_.empty() ? std::string(kProductText) : title_;
  question += kQuitQuestionSuffix;
  platform::BoxAnswer answer =
      platform_.dialogs.messageBox(question, std::string(kProductText), platform::BoxButtons::YesNo);
  if (answer != platform::BoxAnswer::Yes) return;
  // The flag makes destroyWindow post the quit event later. Here the window is just hidden, so it
  // still exists for the last image. Any answer but Yes leaves everything as it was.
  quitRequested_ = true;
  run_.end(EndReason::Quit);
  platform_.window.hide();
}

void HostWindow::command(uint32_t code) {
  switch (code) {
    case platform::kToggleFullScreenCommand:
      if (displayMode_ == 1) leaveFullScreen();
      else enterFullScreen();
      break;
    case platform::kCaptureCommand: capture(); break;
    case platform::kAboutCommand: showAbout(); break;
    case platform::kToggleJoypadCommand: setJoypadEnabled(!joypadEnabled_); break;
    case platform::kToggleTextAdvanceCommand:
      if (textAdvance_) textAdvanceOff();
      else textAdvanceOn();
      break;
    case platform::kVolumeWindowCommand:
      if (mixerPresent_ && volumeWindowOpener_) volumeWindowOpener_();
      break;
    case platform::kHomePageCommand: openHomePage(); break;
    case platform::kScreenshotCommand: saveScreenshot(); break;
    default: break;
  }
}

// The strip pauses the game while it is open; what was chosen there acts
// on the main window.
void HostWindow::runMenuStrip() {
  const platform::StripChoice choice = platform_.window.runMenuStrip(menu());
  switch (choice.kind) {
    case platform::StripChoice::Kind::Command: command(choice.command); break;
    case platform::StripChoice::Kind::Minimize: platform_.window.minimize(); break;
    case platform::StripChoice::Kind::Restore: leaveFullScreen(); break;
    case platform::StripChoice::Kind::Close: confirmQuit(); break;
    case platform::StripChoice::Kind::None: break;
  }
}

// Full screen is the desktop with the display mode for the game image as
// the client: the image sits centred in it, the rest black.
void HostWindow::enterFullScreen() {
  // The setting is stored before the early return, so the choice is kept even when there is no
  // window or it is already full screen.
  archive::Configuration(platform_.config).writeFullScreenFlag(true);
  if (!window_.alive() || displayMode_ == 1) return;
  displayMode_ = 1;
  const platform::Size image = screenSize();
  const platform::Size mode = fullScreenSize(platform_.window.displayModes(), image);
  if (screen_ != nullptr) {
    // Half of the spare room goes on each side: a 640 × 400 image in an 800 × 600 mode starts at
    // (80, 100).
    screen_->setDisplayOrigin(std::max(0, (mode.width - image.width) / 2), std::max(0, (mode.height - image.height) / 2));
  }
  platform_.window.setMenu(nullptr);
  platform_.window.setFullScreen(true, mode);
  // The client size has changed with the mode, so the cached copy is refreshed before the repaint.
  const platform::Size client = platform_.window.clientSize();
  clientWidth_ = client.width;
  clientHeight_ = client.height;
  if (screen_ != nullptr) screen_->paint();
}

void HostWindow::leaveFullScreen() {
  archive::Configuration(platform_.config).writeFullScreenFlag(false);
  if (!window_.alive() || displayMode_ == 0) return;
  displayMode_ = 0;
  // A framed client has no border around the image, so the origin goes back to the corner.
  if (screen_ != nullptr) screen_->setDisplayOrigin(0, 0);
  platform_.window.setFullScreen(false, screenSize());
  const platform::Size client = platform_.window.clientSize();
  clientWidth_ = client.width;
  clientHeight_ = client.height;
  // Has to follow the change of displayMode_, otherwise the menu bar would be removed again
  // instead of restored.
  refreshMenu();
  if (screen_ != nullptr) screen_->paint();
}

// Without a window, or with an empty size, there is nothing to do and that counts as success.
// False means the platform refused or the size was not reached.
bool HostWindow::resizeClient(int width, int height) {
  if (!window_.alive() || width <= 0 || height <= 0) return true;
  if (displayMode_ == 1) {
    // In full screen the client takes the size of the mode that holds the image, not of the image,
    // and the origin is moved to keep the image centred.
    const platform::Size mode = fullScreenSize(platform_.window.displayModes(), {width, height});
    if (!platform_.window.resizeClient(mode.width, mode.height)) return false;
    if (screen_ != nullptr) {
      screen_->setDisplayOrigin(width < mode.width ? (mode.width - width) / 2 : 0,
                                height < mode.height ? (mode.height - height) / 2 : 0);
    }
    clientWidth_ = mode.width;
    clientHeight_ = mode.height;
    return true;
  }
  if (width == clientWidth_ && height == clientHeight_) return true;
  // The window may come out another size than asked (a window manager's
  // constraints): ask again, a bounded number of times.
  constexpr int kResizeRounds = 3;
  // Each round reads back what the window really became, so even after a failure the cached size
  // is the true one.
  for (int round = 0; round < kResizeRounds; ++round) {
    if (!platform_.window.resizeClient(width, height)) return false;
    const platform::Size client = platform_.window.clientSize();
    clientWidth_ = client.width;
    clientHeight_ = client.height;
    if (client.width == width && client.height == height) return true;
  }
  return false;
}

bool HostWindow::setTitle(const std::string& sjisText) {
  if (sjisText.empty()) {
    title_.clear();
    // Without a title the caption is the product text alone; with one, the product text follows
    // after a dash.
    caption_ = kProductText;
  } else {
    title_ = sjisText;
    caption_ = sjisText + " - " + kProductText;
  }
  // The caption is kept even without a window, because create passes it on.
  if (window_.alive()) platform_.window.setCaption(caption_);
  return true;
}

void HostWindow::displayOrigin(int& x, int& y) const {
  x = 0;
  y = 0;
  if (screen_ != nullptr) screen_->displayOrigin(x, y);
}

void HostWindow::captureLastImage() {
  if (!window_.alive()) return;
  // Set before the attempt, so destroyWindow does not try a second time after a failed snapshot.
  imageCaptured_ = true;
  try {
    lastImageSize_ = platform_.window.snapshot(lastImage_);
  } catch (const std::bad_alloc&) {
    // The run still ends as it would; only its last image is missing.
    lastImage_.clear();
    // An emptied image with zero size keeps pixels and size in agreement, and imageLost_ records
    // that one was due.
    lastImageSize_ = {};
    imageLost_ = true;
    return;
  }
  if (screen_ != nullptr) keepVisiblePart();
}

void HostWindow::destroyWindow() {
  // The snapshot needs a living window, so it must come before the destruction. An image captured
  // earlier is kept.
  if (!imageCaptured_) captureLastImage();
  window_.destroy();
  // Closing the window for another reason than a quit posts nothing.
  if (quitRequested_) platform_.events.postQuit();
}

int HostWindow::setCursorShape(int index) {
  using platform::CursorShape;
  // Indexed directly by the caller's number, so its length must match the range check below.
  static constexpr CursorShape kCursorTable[14] = {
      CursorShape::Arrow,   CursorShape::Arrow,    CursorShape::Cross,  CursorShape::IBeam,
      CursorShape::Icon,    CursorShape::NotAllowed, CursorShape::SizeAll, CursorShape::SizeAll,
      CursorShape::SizeNeSw, CursorShape::SizeNs,  CursorShape::SizeNwSe, CursorShape::SizeWe,
      CursorShape::UpArrow, CursorShape::Wait,
  };
  int previous = cursorShape_;
  // An index outside the table changes nothing and still returns the current one.
  if (index < 0 || index > 13) return previous;
  cursorShape_ = index;
  platform_.input.setCursor(kCursorTable[index]);
  return previous;
}

platform::PointerPoint HostWindow::pointerInClient() const { return platform_.input.pointer(); }

// The target is given relative to the image, so the display origin is added to get client
// coordinates. Blocks for about 100 ms, and does nothing while the window is inactive.
void HostWindow::glideCursorTo(int x, int y) {
  if (!window_.alive() || !active_) return;
  int originX = 0;
  int originY = 0;
  displayOrigin(originX, originY);
  const platform::PointerPoint target{x + originX, y + originY};
  const platform::PointerPoint from = platform_.input.pointer();
  const uint32_t start = platform_.clock.ticks();
  constexpr uint32_t kGlideMs = 100;
  // The unsigned difference stays right when the tick counter wraps around.
  for (uint32_t elapsed = 0; elapsed < kGlideMs; elapsed = platform_.clock.ticks() - start) {
    auto along = [elapsed](int a, int b) {
      // Going from 100 to 300, 25 ms in, gives 100 + 200 × 25 / 100 = 150. The 64-bit difference
      // keeps the product from overflowing.
      return static_cast<int>(a + (static_cast<int64_t>(b) - a) * elapsed / kGlideMs);
    };
    platform_.input.movePointer({along(from.x, target.x), along(from.y, target.y)});
    // One step a millisecond: the pointer moves while time passes.
    platform_.clock.sleep(1);
  }
  // The loop ends without a step at the full time, so this move lands exactly on the target.
  platform_.input.movePointer(target);
}

// The last image is the screen's visible rectangle as shown at the display
// origin: cut the client frame to it.
void HostWindow::keepVisiblePart() {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Needs an attached screen; the caller checks that.
  screen_->displayOrigin(x, y);
  screen_->visibleSize(width, height);
  // If the rectangle does not lie within the snapshot, the whole client frame remains as the last
  // image.
  cutToRect(lastImage_, lastImageSize_, x, y, width, height);
}

}  // namespace vantor::host
