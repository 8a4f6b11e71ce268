/*
 * Keeps a window's state and its client image in memory, with no real display behind them. One
 * mutex guards the lent image and stays locked from a successful borrowFrame until returnFrame; a
 * second guards the remaining state. Code that needs both takes the frame mutex first. After
 * construction a resize holds both, so either one is enough to read the size. Resizing, destroying
 * and taking a snapshot wait until a borrowed frame is back.
 */
#include "platform/headless/window.h"

#include <algorithm>

namespace vantor::platform {
namespace {
constexpr int kMaxSide = 8192;
}

HeadlessWindow::HeadlessWindow(Post post) : post_(std::move(post)) {
  std::lock_guard<std::mutex> frame(frameMutex_);
  resizeFrame(640, 400);
}

void HeadlessWindow::resizeFrame(int width, int height) {
  pixels_.reset(static_cast<size_t>(width) * static_cast<size_t>(height));
  frame_.pixels = pixels_.data();
  frame_.width = width;
  frame_.height = height;
  // Pitch counts pixels, not bytes: a frame 640 wide has pitch 640.
  frame_.pitch = width;
}

bool HeadlessWindow::create(const WindowParams& params) {
  if (params.clientWidth <= 0 || params.clientHeight <= 0 || params.clientWidth > kMaxSide ||
      params.clientHeight > kMaxSide) {
    return false;
  }
  {
    std::lock_guard<std::mutex> frame(frameMutex_);
    std::lock_guard<std::mutex> state(stateMutex_);
    resizeFrame(params.clientWidth, params.clientHeight);
    alive_ = true;
    fullScreen_ = params.fullScreen;
    caption_ = params.caption;
  }
  // Posted after both locks are released, so a callback that calls back into this window does not
  // meet a mutex its own thread holds.
  if (post_) {
    Event event;
    event.type = EventType::Activate;
    event.flag = true;
    post_(event);
  }
  return true;
}

void HeadlessWindow::destroy() {
  std::lock_guard<std::mutex> frame(frameMutex_);  // waits for a borrower to return it
  std::lock_guard<std::mutex> state(stateMutex_);
  alive_ = false;
  visible_ = false;
}

void HeadlessWindow::setFullScreen(bool on, Size logical) {
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    fullScreen_ = on;
  }
  // resizeClient takes the frame mutex and then the state mutex, so the state lock above must be
  // released first. A zero or negative size changes only the mode.
  if (logical.width > 0 && logical.height > 0) resizeClient(logical.width, logical.height);
}

std::vector<Size> HeadlessWindow::displayModes() const {
  return {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
}

void HeadlessWindow::setMenu(const Menu* menu) {
  std::lock_guard<std::mutex> state(stateMutex_);
  menu_ = menu != nullptr ? *menu : Menu{};
}

Menu HeadlessWindow::menu() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return menu_;
}

bool HeadlessWindow::alive() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return alive_;
}

void HeadlessWindow::setCaption(const std::string& sjisCaption) {
  std::lock_guard<std::mutex> state(stateMutex_);
  caption_ = sjisCaption;
}

void HeadlessWindow::show() {
  std::lock_guard<std::mutex> state(stateMutex_);
  visible_ = alive_;
}

void HeadlessWindow::hide() {
  std::lock_guard<std::mutex> state(stateMutex_);
  visible_ = false;
}

void HeadlessWindow::minimize() {}

Size HeadlessWindow::clientSize() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return {frame_.width, frame_.height};
}

bool HeadlessWindow::resizeClient(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  std::lock_guard<std::mutex> frame(frameMutex_);
  std::lock_guard<std::mutex> state(stateMutex_);
  resizeFrame(width, height);
  return true;
}

Frame* HeadlessWindow::borrowFrame() {
  if (!alive()) return nullptr;
  if (!frameMutex_.try_lock()) return nullptr;
  // destroy() may have run between the first check and the lock. From here it cannot finish until
  // the frame is returned, as it needs this mutex.
  if (!alive()) {
    frameMutex_.unlock();
    return nullptr;
  }
  return &frame_;
}

void HeadlessWindow::returnFrame(Frame* frame) {
  // A null from a failed borrow ends here, since that borrow left no lock to release.
  if (frame != &frame_) return;
  ++framesReturned_;
  frameMutex_.unlock();
}

Size HeadlessWindow::snapshot(std::vector<uint32_t>& pixels) {
  std::lock_guard<std::mutex> frame(frameMutex_);
  pixels.assign(pixels_.begin(), pixels_.end());
  return {frame_.width, frame_.height};
}

std::string HeadlessWindow::caption() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return caption_;
}

bool HeadlessWindow::visible() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return visible_;
}

bool HeadlessWindow::fullScreen() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return fullScreen_;
}

}  // namespace vantor::platform
