// The engine's current GraphicsContext and the operations that replace it:
// the screen set-up at start-up, re-creation at another size or depth, and
// the viewport (visible rectangle, client size, text-window copies).
#pragma once

#include <array>
#include <memory>

#include "graphics/graphics_context.h"

namespace vantor::host {
class HostWindow;
}

namespace vantor::graphics {

// The two text windows whose background copies follow the viewport.
enum class TextWindowSlot : uint8_t { Message = 0, Selection = 1 };

class ScreenOwner {
 public:
  ScreenOwner(host::HostWindow& host, DepthRule rule);
  ~ScreenOwner();
  ScreenOwner(const ScreenOwner&) = delete;
  ScreenOwner& operator=(const ScreenOwner&) = delete;

  // The window for a width × height client area, an 8-bit screen,
  // allowAll on the palette when asked, the whole screen as viewport.
  bool setUpScreen(int width, int height, bool fullScreen, bool allowAll = true);
  // A new GraphicsContext keeping the 256 colours and allowAll of the old
  // one (black with 15 and 255 white when there was none). On failure the
  // engine keeps an unusable context and the result is false.
  bool recreateScreen(int width, int height, int depth);
  // Visible rectangle (x, y, x + width, y + height), client size, the text
  // windows' background copies, a full presentation. Always true.
  bool setViewport(int x, int y, int width, int height);
  // Updates enabled, then the rectangle presented ('WX').
  bool presentRegion(int x, int y, int w, int h);
  // Off: later presentations do nothing. On: the whole visible rectangle
  // is presented at once ('WZ').
  void enableUpdates(bool on);
  // Detaches the screen from the window and releases it (end of the run).
  void release();
  // Releases the screen and forgets it: the next recreateScreen starts
  // from the default colours, as the first one does.
  void discard() {
    release();
    context_.reset();
  }

  // Null before the first recreateScreen.
  GraphicsContext* context() { return context_.get(); }
  const GraphicsContext* context() const { return context_.get(); }
  // Visible-rectangle-sized copies at the screen's depth; null before the
  // first setViewport.
  Surface* backgroundCopy(TextWindowSlot slot) { return backgroundCopies_[static_cast<size_t>(slot)].get(); }
  DepthRule depthRule() const { return rule_; }

 private:
  host::HostWindow& host_;
  DepthRule rule_;
  std::unique_ptr<GraphicsContext> context_;
  std::array<std::unique_ptr<Surface>, 2> backgroundCopies_;
};

}  // namespace vantor::graphics
