// The one top-level game window: creation, the message pump, the quit
// confirmation, the caption and title, and the state that the input waits
// read (active, client size, pointer, quit request, player switches).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/main_menu.h"
#include "host/run_control.h"
#include "host/window_handle.h"
#include "platform/attention.h"
#include "platform/platform.h"

namespace vantor::host {

// What the window needs of the game screen attached to it: painting (a
// plain copy of the whole visible rectangle) and the placement of the image.
class AttachedScreen {
 public:
  virtual ~AttachedScreen() = default;
  virtual bool paint() = 0;
  virtual void displayOrigin(int& x, int& y) const = 0;
  virtual void setDisplayOrigin(int x, int y) = 0;
  virtual void visibleSize(int& width, int& height) const = 0;
  // Writes the visible rectangle as a Windows bitmap file (the capture).
  virtual bool writeBitmap(platform::Files& files, const std::string& path) = 0;
};

class HostWindow {
 public:
  HostWindow(platform::Platform& platform, RunControl& run);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // displayMode 0 framed, 1 full-screen; anything else fails.
  bool create(int clientWidth, int clientHeight, int displayMode);
  // Handles at most one waiting message; false only when the quit message
  // was taken.
  bool pumpOneMessage() {
    // Nothing raised the attention word: a poll would find nothing.
    return !platform::attention().pending() || pumpWaiting();
  }
  bool resizeClient(int width, int height);
  // Alt+Enter and the maximise box: full screen on or off, remembered in
  // the configuration store's full-screen flag.
  void enterFullScreen();
  void leaveFullScreen();
  bool setTitle(const std::string& sjisText);
  void destroyWindow();
  // Keeps the game image as the player sees it now for lastImage(); the
  // engine does so before shutdown closes its text windows.
  void captureLastImage();
  // Index into the cursor table (0 to 13); returns the previous index.
  // An index above 13 changes nothing.
  int setCursorShape(int index);
  // Glides the pointer to screen-image point (x, y) over 100 ms; only
  // while the window is alive and active.
  void glideCursorTo(int x, int y);
  // The pointer now, in client coordinates (the screen image starts at the
  // display origin).
  platform::PointerPoint pointerInClient() const;
  // The game screen painted on exposure; not owned.
  void attachScreen(AttachedScreen* screen) { screen_ = screen; }
  void detachScreen() { screen_ = nullptr; }
  AttachedScreen* screen() const { return screen_; }
  // Where the screen's visible rectangle starts in the client area; (0, 0)
  // without a screen.
  void displayOrigin(int& x, int& y) const;
  bool minimized() const { return minimized_; }
  // Both relabel "文字送り[on]"/"文字送り[off]" in the menu.
  void textAdvanceOn();
  void textAdvanceOff();

  WindowHandle& window() { return window_; }
  bool active() const { return active_; }
  bool quitRequested() const { return quitRequested_; }
  void setQuitRequested() { quitRequested_ = true; }
  // For a new game in this window: no quit asked for, and the switches the
  // scenario sets (text advance, joypad, menus stopping text advance) as
  // they start.
  void resetGameSwitches() {
    // The menu shows two of the switches; it is built again only when one of them changes.
    const bool menuChanges = textAdvance_ || joypadEnabled_;
    quitRequested_ = false;
    textAdvance_ = false;
    joypadEnabled_ = false;
    menuStopsTextAdvance_ = true;
    if (menuChanges) refreshMenu();
  }
  bool textAdvance() const { return textAdvance_; }
  bool joypadEnabled() const { return joypadEnabled_; }
  void setJoypadEnabled(bool on);
  bool menuStopsTextAdvance() const { return menuStopsTextAdvance_; }
  void setMenuStopsTextAdvance(bool on) { menuStopsTextAdvance_ = on; }
  int clientWidth() const { return clientWidth_; }
  int clientHeight() const { return clientHeight_; }
  int mouseX() const { return mouseX_; }
  int mouseY() const { return mouseY_; }
  int displayMode() const { return displayMode_; }
  int cursorShape() const { return cursorShape_; }
  const std::string& caption() const { return caption_; }
  const std::string& title() const { return title_; }
  RunControl& run() { return run_; }
  // True when there was no memory to keep the last image.
  bool lastImageLost() const { return imageLost_; }
  // The game image as last presented, kept when the window goes away
  // (the screenshot at the end of a run); empty before any window existed.
  platform::Size lastImage(std::vector<uint32_t>& pixels) const {
    pixels = lastImage_;
    return lastImageSize_;
  }
  // The menu as the window shows it now.
  platform::Menu menu() const { return buildMainMenu({joypadEnabled_, textAdvance_, mixerPresent_}); }
  // Handles a menu or accelerator command (the table of menu 111, 40001,
  // and Alt+S); others are ignored.
  void command(uint32_t code);
  // Whether the sound system has a mixer device for the volume window:
  // without one "ﾎﾞﾘｭｰﾑ" is greyed and does nothing.
  void setMixerPresent(bool present);
  // Where Alt+S writes its PNG screenshots ("" : the current directory).
  void setScreenshotDirectory(std::string directory) { screenshotDirectory_ = std::move(directory); }
  // The last capture's file (native path), whose folder the next one
  // proposes its name in; empty before the first.
  const std::string& lastCapture() const { return lastCapture_; }
  // Who takes the CD device's notifications as the pump delivers them
  // (the CD player, which counts its repeats there).
  void setCdNotificationHandler(std::function<void(uint32_t serial)> handler) { cdNotified_ = std::move(handler); }
  // Who stops the sound of a line whose fade has ended (the mixer).
  void setFadeEndHandler(std::function<void()> handler) { fadeEnded_ = std::move(handler); }
  // Who opens the volume window when its menu command comes (the sound
  // system); until one is set, "ﾎﾞﾘｭｰﾑ" does nothing.
  void setVolumeWindowHandler(std::function<void()> handler) { volumeWindowOpener_ = std::move(handler); }

 private:
  bool pumpWaiting();
  void handle(const platform::Event& event);
  void confirmQuit();
  void keepVisiblePart();
  // The menu bar shown again with the current labels (framed only).
  void refreshMenu();
  platform::Size screenSize() const;
  void runMenuStrip();
  // The menu commands (window_commands.cpp).
  void capture();
  bool captureTo(const std::string& folder);
  void showAbout();
  void openHomePage();
  void saveScreenshot();

  std::function<void(uint32_t)> cdNotified_;
  std::function<void()> fadeEnded_;
  std::function<void()> volumeWindowOpener_;
  std::string screenshotDirectory_;
  std::string lastCapture_;

  platform::Platform& platform_;
  RunControl& run_;
  WindowHandle window_;
  std::string caption_;
  std::string title_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool active_ = false;
  bool quitRequested_ = false;
  bool textAdvance_ = false;
  bool joypadEnabled_ = false;
  bool menuStopsTextAdvance_ = true;
  bool minimized_ = false;
  bool mixerPresent_ = true;
  int displayMode_ = 2;
  int cursorShape_ = 0;
  AttachedScreen* screen_ = nullptr;
  std::vector<uint32_t> lastImage_;
  bool imageCaptured_ = false;
  bool imageLost_ = false;
  platform::Size lastImageSize_;
};

}  // namespace vantor::host
