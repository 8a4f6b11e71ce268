/*
 * Replaces the screen as a unit: the old context is detached, released and dropped before a new
 * one is attached to the host window and created. setUpScreen goes through window, context and
 * viewport in that order, since each builds on the one before. The viewport and presentation
 * methods test created() as well as null, because a failed creation leaves an attached but
 * unusable context.
 */
#include "graphics/screen_owner.h"

#include "graphics/geometry.h"
#include "host/host_window.h"

namespace vantor::graphics {

ScreenOwner::ScreenOwner(host::HostWindow& host, DepthRule rule) : host_(host), rule_(rule) {}

ScreenOwner::~ScreenOwner() { release(); }

void ScreenOwner::release() {
  if (context_ == nullptr) return;
  // Detaches only while the host still points at this context, so another attached screen is left
  // in place.
  if (host_.screen() == context_.get()) host_.detachScreen();
  context_->release();
}

bool ScreenOwner::setUpScreen(int width, int height, bool fullScreen, bool allowAll) {
  if (!host_.create(width, height, fullScreen ? 1 : 0)) return false;
  if (!recreateScreen(width, height, 8)) return false;
  if (allowAll) context_->palette().setAllowAllEntries(true);
  return setViewport(0, 0, width, height);
}

bool ScreenOwner::recreateScreen(int width, int height, int depth) {
  if (host_.window().alive() && host_.minimized()) host_.window().window().show();
  uint32_t colours[PaletteState::kEntries] = {};
  bool allowAll = false;
  if (context_ != nullptr) {
    // The colours and the flag live in the old context, so they are copied out before it is
    // destroyed.
    context_->paletteAccess().getColours(colours, PaletteState::kEntries, 0);
    allowAll = context_->palette().allowAllEntries();
    release();
    context_.reset();
  } else {
    colours[15] = 0xFFFFFF;
    colours[255] = 0xFFFFFF;
  }
  context_ = std::make_unique<GraphicsContext>();
  host_.attachScreen(context_.get());
  if (!context_->create(&host_.window(), width, height, depth, rule_)) return false;
  context_->paletteAccess().setColours(colours, PaletteState::kEntries, 0);
  if (allowAll) context_->palette().setAllowAllEntries(true);
  return true;
}

bool ScreenOwner::setViewport(int x, int y, int width, int height) {
  if (context_ == nullptr || !context_->created()) return true;
  ScreenSurface& screen = context_->screen();
  screen.setVisibleRect(rectAt(x, y, width, height));
  host_.resizeClient(width, height);
  for (auto& copy : backgroundCopies_) {
    // A copy that already fits keeps its pixels; a change of size or screen depth replaces it.
    if (copy != nullptr && copy->width() == width && copy->height() == height && copy->depth() == screen.depth()) {
      continue;
    }
    copy = std::make_unique<Surface>();
    // Creation fails for an empty viewport; the text windows then have no copy.
    if (!copy->create(&host_.window(), width, height, screen.depth(), false, DepthRule::Keep16)) copy.reset();
  }
  context_->present(RasterOp::SourceCopy);
  return true;
}

bool ScreenOwner::presentRegion(int x, int y, int w, int h) {
  if (context_ == nullptr || !context_->created()) return false;
  // Updates stay enabled afterwards, even if enableUpdates(false) had switched them off.
  context_->screen().setUpdatesEnabled(true);
  return context_->presentRect(x, y, w, h);
}

void ScreenOwner::enableUpdates(bool on) {
  if (context_ == nullptr || !context_->created()) return;
  context_->screen().setUpdatesEnabled(on);
  if (on) context_->present(RasterOp::SourceCopy);
}

}  // namespace vantor::graphics
