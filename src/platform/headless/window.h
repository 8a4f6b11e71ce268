// The virtual window of a headless run: the client image is a frame in
// memory (640 x 400 XRGB until created or resized otherwise), lent by a
// real try-lock. The desktop is 1920 x 1080 at 32 bits; the window is
// always active (creating it posts Activate).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"
#include "platform/zeroed_buffer.h"

namespace vantor::platform {

class HeadlessWindow final : public Window {
 public:
  using Post = std::function<void(const Event&)>;
  explicit HeadlessWindow(Post post = {});

  bool create(const WindowParams& params) override;
  void destroy() override;
  bool alive() const override;
  void setCaption(const std::string& sjisCaption) override;
  void show() override;
  void hide() override;
  void minimize() override;
  Size clientSize() const override;
  bool resizeClient(int width, int height) override;
  void setFullScreen(bool on, Size logical) override;
  // 640 x 480, 800 x 600, 1024 x 768, 1280 x 720, 1920 x 1080.
  std::vector<Size> displayModes() const override;
  void setMenu(const Menu* menu) override;
  // There is no pointer to reach the strip: nothing is chosen.
  StripChoice runMenuStrip(const Menu&) override { return {}; }
  Size desktopSize() const override { return {1920, 1080}; }
  int desktopDepth() const override { return 32; }
  Frame* borrowFrame() override;
  void returnFrame(Frame* frame) override;
  // The frame as it is now; it survives destroy() for the final screenshot.
  Size snapshot(std::vector<uint32_t>& pixels) override;

  // What the engine set, for tests and the end state.
  std::string caption() const;
  bool visible() const;
  bool fullScreen() const;
  // The menu bar as last set; empty when there is none.
  Menu menu() const;
  // How many times a borrowed frame came back: one per present.
  uint64_t framesReturned() const { return framesReturned_; }

 private:
  void resizeFrame(int width, int height);  // caller holds frameMutex_

  Post post_;
  mutable std::mutex stateMutex_;  // everything but the pixels
  std::mutex frameMutex_;          // the lent frame
  ZeroedBuffer<uint32_t> pixels_;  // zero pages until drawn on
  Frame frame_;
  bool alive_ = false;
  bool visible_ = false;
  bool fullScreen_ = false;
  std::string caption_;
  Menu menu_;
  std::atomic<uint64_t> framesReturned_{0};
};

}  // namespace vantor::platform
