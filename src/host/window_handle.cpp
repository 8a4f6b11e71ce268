#include "host/window_handle.h"

namespace vantor::host {

bool WindowHandle::create(const platform::WindowParams& params) {
  destroy();
  if (!window_.create(params)) return false;
  drawingAllowed_ = true;
  return true;
}

void WindowHandle::destroy() {
  drawingAllowed_ = false;
  // The platform window waits for a lent frame to come back.
  if (window_.alive()) window_.destroy();
}

platform::Frame* WindowHandle::borrowDC() {
  if (!drawingAllowed_) return nullptr;
  return window_.borrowFrame();
}

void WindowHandle::returnDC(platform::Frame* frame) {
  if (frame != nullptr) window_.returnFrame(frame);
}

}  // namespace vantor::host
