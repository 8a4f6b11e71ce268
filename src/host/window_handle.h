// The main window's handle: forwards to the platform window when it is
// alive and lends its frame (the device context) to one thread at a time.
#pragma once

#include <atomic>

#include "platform/window.h"

namespace vantor::host {

class WindowHandle {
 public:
  explicit WindowHandle(platform::Window& window) : window_(window) {}

  bool create(const platform::WindowParams& params);
  void destroy();
  bool alive() const { return window_.alive(); }
  platform::Window& window() { return window_; }

  // Null when drawing is not allowed or another thread holds the frame;
  // never waits. Any thread.
  platform::Frame* borrowDC();
  void returnDC(platform::Frame* frame);

 private:
  platform::Window& window_;
  std::atomic<bool> drawingAllowed_{false};
};

}  // namespace vantor::host
