// The commands of the main window's menu that show something of their
// own: the screen capture, the About box, the home page, and the PNG
// screenshot of Alt+S.
#include <cstdio>

#include "host/capture_name.h"
#include "host/frame_cut.h"
#include "host/home_page.h"
#include "host/host_messages.h"
#include "host/host_window.h"
#include "platform/png_file.h"

namespace vantor::host {
namespace {

// The folder part of a native path ("" when it has none).
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string absolutePath(const std::string& path, const std::string& current) {
  if (!path.empty() && path.front() == '/') return path;
  if (current.empty() || current.back() == '/') return current + path;
  return current + "/" + path;
}

}  // namespace

// The next free name in the folder of the last capture (the current
// directory the first time), the save-file dialog, then the bitmap. The
// current directory is the same afterwards in every case.
void HostWindow::capture() {
  platform::Files& files = platform_.files;
  const std::string current = files.currentDirectory();
  const bool written = captureTo(lastCapture_.empty() ? std::string() : folderOf(lastCapture_));
  if (!current.empty()) files.changeDirectory(current);
  if (!written) {
    platform_.dialogs.messageBox(kCaptureFailedMessage, std::string(kProductText), platform::BoxButtons::Ok);
  }
}

// False on a failure the player is told of; a cancelled dialog is none.
bool HostWindow::captureTo(const std::string& folder) {
  platform::Files& files = platform_.files;
  if (screen_ == nullptr) return false;
  if (!folder.empty()) files.changeDirectory(folder);
  const std::optional<std::string> name = proposeCaptureName(files, kCaptureBase, kCaptureExtension);
  if (!name) return false;
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::Save;
  request.pattern = kCaptureFilter;
  request.initialName = *name;
  const platform::FileDialogAnswer answer = platform_.dialogs.fileDialog(request);
  if (!answer.ok) return true;
  const std::string path = files.resolveGameName(answer.path);
  if (!screen_->writeBitmap(files, path)) return false;
  lastCapture_ = absolutePath(path, files.currentDirectory());
  return true;
}

void HostWindow::showAbout() {
  platform::AboutRequest request;
  request.caption = kAboutCaption;
  request.lines = {kAboutProductLine, kAboutVersionLine, kAboutFurtherLine};
  request.version = kAboutVersion;
  request.homePageLabel = kAboutHomePageLabel;
  request.closeLabel = kAboutCloseLabel;
  request.openHomePage = [this] { openHomePage(); };
  // The browser comes up in front of the game: a full-screen game steps
  // back into its window.
  if (platform_.dialogs.aboutBox(request) == platform::AboutResult::Left && displayMode_ == 1) leaveFullScreen();
}

// The link file on the search path names the page; only a web address is
// handed to the desktop's opener, never the file itself (whatever it is,
// it would be opened as the desktop sees fit).
void HostWindow::openHomePage() {
  if (auto link = platform_.process.findOnSearchPath(kHomePageLinkFile)) {
    if (auto bytes = platform_.files.readAll(*link)) {
      const std::string contents(bytes->begin(), bytes->end());
      if (auto address = linkFileAddress(contents)) {
        if (platform_.process.shellOpen(*address)) return;
      } else {
        std::fprintf(stderr, "vantor36: %s names no http or https address; it is not opened\n", link->c_str());
      }
    }
  }
  const std::string fallback = kHomePageAddress;
  if (isWebAddress(fallback)) {
    platform_.process.shellOpen(fallback);
  } else {
    std::fprintf(stderr, "vantor36: no home page: no %s with a web address was found\n", kHomePageLinkFile);
  }
}

// The visible game image as a PNG, "vantor36-0000.png" on, the first free
// name in the screenshot directory (made when missing).
void HostWindow::saveScreenshot() {
  platform::Files& files = platform_.files;
  std::string folder = screenshotDirectory_.empty() ? files.currentDirectory() : screenshotDirectory_;
  if (!folder.empty() && !files.isDirectory(folder)) files.makeDirectory(folder);
  std::vector<uint32_t> pixels;
  platform::Size size;
  if (window_.alive()) {
    size = platform_.window.snapshot(pixels);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (screen_ != nullptr) {
      screen_->displayOrigin(x, y);
      screen_->visibleSize(width, height);
      cutToRect(pixels, size, x, y, width, height);
    }
  }
  for (unsigned number = 0; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "vantor36-%04u.png", number);
    const std::string path = absolutePath(name, folder);
    if (files.exists(path)) continue;
    if (platform::writeXrgbPng(path, size.width, size.height, pixels)) {
      std::fprintf(stderr, "vantor36: screenshot %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "vantor36: cannot write the screenshot %s\n", path.c_str());
    }
    return;
  }
  std::fprintf(stderr, "vantor36: no screenshot: %s holds 10000 of them already\n", folder.c_str());
}

}  // namespace vantor::host
