#include "host/host_window.h"

#include "core/messages.h"

namespace vantor::host {

using platform::EventType;

HostWindow::HostWindow(platform::Platform& platform, RunControl& run)
    : platform_(platform), run_(run), window_(platform.window), caption_(core::kProductText) {}

HostWindow::~HostWindow() { window_.destroy(); }

bool HostWindow::create(int clientWidth, int clientHeight, int displayMode) {
  if (displayMode != 0 && displayMode != 1) return false;
  platform::Size desktop = platform_.window.desktopSize();
  if (displayMode == 0 && (clientWidth >= desktop.width || clientHeight >= desktop.height)) {
    platform_.dialogs.messageBox(core::kScreenTooSmallMessage, std::string(core::kProductText),
                                 platform::BoxButtons::Ok);
    displayMode = 1;
  }
  displayMode_ = displayMode;
  platform::WindowParams params;
  params.clientWidth = clientWidth;
  params.clientHeight = clientHeight;
  params.fullScreen = displayMode == 1;
  params.caption = caption_;
  if (!window_.create(params)) return false;
  platform::Size client = platform_.window.clientSize();
  clientWidth_ = client.width;
  clientHeight_ = client.height;
  active_ = true;
  platform_.window.show();
  return true;
}

bool HostWindow::pumpOneMessage() {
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
      run_.end(EndReason::Signal);
      quitRequested_ = true;
      break;
    case EventType::ScriptExhausted:
      run_.end(EndReason::ScriptExhausted);
      quitRequested_ = true;
      break;
    case EventType::Activate:
      active_ = event.flag;
      break;
    case EventType::Resized:
      clientWidth_ = event.x;
      clientHeight_ = event.y;
      minimized_ = false;
      break;
    case EventType::Minimized:
      minimized_ = true;
      break;
    case EventType::MouseMove:
      mouseX_ = event.x;
      mouseY_ = event.y;
      break;
    case EventType::Command:
      if (event.code == 40005) textAdvance_ = !textAdvance_;
      if (event.code == 40004) joypadEnabled_ = !joypadEnabled_;
      break;
    default:
      break;
  }
}

void HostWindow::confirmQuit() {
  std::string question = title_.empty() ? std::string(core::kProductText) : title_;
  question += core::kQuitQuestionSuffix;
  platform::BoxAnswer answer =
      platform_.dialogs.messageBox(question, std::string(core::kProductText), platform::BoxButtons::YesNo);
  if (answer != platform::BoxAnswer::Yes) return;
  quitRequested_ = true;
  run_.end(EndReason::Quit);
  platform_.window.hide();
}

bool HostWindow::resizeClient(int width, int height) {
  if (!window_.alive() || width <= 0 || height <= 0) return true;
  if (width == clientWidth_ && height == clientHeight_) return true;
  if (!platform_.window.resizeClient(width, height)) return false;
  platform::Size client = platform_.window.clientSize();
  clientWidth_ = client.width;
  clientHeight_ = client.height;
  return true;
}

bool HostWindow::setTitle(const std::string& sjisText) {
  if (sjisText.empty()) {
    title_.clear();
    caption_ = core::kProductText;
  } else {
    title_ = sjisText;
    caption_ = sjisText + " - " + core::kProductText;
  }
  if (window_.alive()) platform_.window.setCaption(caption_);
  return true;
}

void HostWindow::destroyWindow() {
  if (window_.alive()) lastImageSize_ = platform_.window.snapshot(lastImage_);
  window_.destroy();
  if (quitRequested_) platform_.events.postQuit();
}

int HostWindow::setCursorShape(int index) {
  int previous = cursorShape_;
  if (index < 0 || index > 13) return previous;
  cursorShape_ = index;
  return previous;
}

}  // namespace vantor::host
