/*
 * Moves a text cursor over the current slot's rectangle and draws text, background and frame
 * straight onto the game screen, presenting a rectangle when asked. openSlot fills the background
 * copy that closeSlot and clearSlot read later, so it has to run first. printText converts the
 * string and hands it to drawDecoratedRun, which moves cursorX by the advance; lineFeed moves
 * cursorY and may raise pageFull, which resetCursor lowers again. The facet keeps its own size and
 * colour, so both are set again before drawing.
 */
#include "text/text_window.h"

#include <algorithm>

#include "graphics/primitives.h"
#include "text/shift_jis.h"
#include "text/width_conversion.h"

namespace vantor::text {
namespace {

struct Offset {
  int dx;
  int dy;
};

// The extra copies drawn before the text, by decoration kind.
std::basic_string_view<Offset> decorationCopies(uint8_t decoration) {
  // These arrays are static because the returned view still points into them after the function
  // has ended.
  static constexpr Offset kBelow[] = {{0, 1}};
  static constexpr Offset kRight[] = {{1, 0}};
  static constexpr Offset kBelowRight[] = {{0, 1}, {1, 0}};
  static constexpr Offset kOutlineCopies[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  static constexpr Offset kRightBelow[] = {{1, 0}, {0, 1}};
  static constexpr Offset kWide[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 0}};
  switch (decoration) {
    case kShadowBelow:
    case kBoldBelow: return {kBelow, 1};
    case kShadowRight:
    case kBoldRight: return {kRight, 1};
    case kShadowBelowRight: return {kBelowRight, 2};
    case kOutline: return {kOutlineCopies, 4};
    case kBoldBoth: return {kRightBelow, 2};
    case kWideOutline: return {kWide, 6};
    default: return {};
  }
}

// Callers add in 64 bits and narrow here, so a cursor at the limit stays at INT32_MAX instead of
// running into signed overflow.
int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool copiesInTextColour(uint8_t decoration) {
  return decoration == kBoldRight || decoration == kBoldBelow || decoration == kBoldBoth;
}

}  // namespace

TextWindow::TextWindow(graphics::ScreenOwner& screens, graphics::TextWindowSlot which, TextFacet& facet,
                       platform::Clock& clock)
    : screens_(screens), which_(which), facet_(facet), clock_(clock) {}

void TextWindow::resetFields() {
  // Assigning through the base class replaces settings, cursor and slots but not the references;
  // backgroundSaved_ lies outside that base and needs its own line.
  static_cast<TextWindowFields&>(*this) = TextWindowFields{};
  backgroundSaved_ = false;
}

void TextWindow::setAllSlots(const TextSlot& value) {
  slots.fill(value);
  currentSlot = 1;
  frameStyle = 0;
  keepContents = 1;
  resetCursor();
}

bool TextWindow::usable() {
  graphics::GraphicsContext* context = screens_.context();
  return context != nullptr && context->created();
}

void TextWindow::resetCursor() {
  cursorX = slot().left;
  cursorY = slot().top + lineSpacing;
  pageFull = false;
}

graphics::Rect TextWindow::paintedArea() const {
  const TextSlot& s = slot();
  const int grow = frameStyle == 1 ? kFrameWidth : 0;
  // The + 1 turns the slot's inclusive bounds into exclusive ones. A slot from 10 to 19 with the
  // frame on gives 3 to 27: 10 pixels plus 7 on both sides.
  return {s.left - grow, s.top - grow, s.right + 1 + grow, s.bottom + 1 + grow};
}

bool TextWindow::presentSlot() {
  if (!usable()) return false;
  const graphics::Rect area = paintedArea();
  context()->presentRect(area.left, area.top, area.width(), area.height());
  return true;
}

bool TextWindow::openSlot(bool present) {
  if (!usable()) return false;
  resetCursor();
  graphics::Surface* copy = backgroundCopy();
  // The copy is taken before clearing and framing; later it would hold the window itself instead
  // of what lies beneath it.
  if (slot().saveBackground && copy != nullptr) {
    const graphics::Rect area = paintedArea();
    context()->copyRectTo(*copy, area.left, area.top, area.width(), area.height(), area.left, area.top);
    backgroundSaved_ = true;
  }
  if (keepContents == 0) clearSlot(false);
  if (frameStyle == 1) drawFrame(false);
  if (present) presentSlot();
  return true;
}

bool TextWindow::closeSlot(bool present) {
  if (!usable()) return false;
  graphics::Surface* copy = backgroundCopy();
  if (slot().saveBackground) {
    // A copy nothing was ever saved into holds no background: closing a
    // window that was never opened leaves the screen as it is.
    if (copy != nullptr && backgroundSaved_) {
      const graphics::Rect area = paintedArea();
      context()->copyRectFrom(*copy, area.left, area.top, area.width(), area.height(), area.left, area.top);
    }
    presentSlot();
    if (present) presentSlot();
  }
  return true;
}

void TextWindow::restoreFromCopy(graphics::GraphicsContext& context, int x, int y, int w, int h) {
  if (graphics::Surface* copy = backgroundCopy()) context.copyRectFrom(*copy, x, y, w, h, x, y);
}

bool TextWindow::clearSlot(bool present) {
  if (!usable()) return false;
  graphics::GraphicsContext& gc = *context();
  const TextSlot& s = slot();
  host::WindowHandle* window = present ? gc.window() : nullptr;
  if (backgroundLevel == 0) {
    restoreFromCopy(gc, s.left, s.top, s.width(), s.height());
    presentSlot();
  } else if (backgroundLevel == 255) {
    graphics::fillBox(gc.screen(), s.left, s.top, s.right, s.bottom, fillColour, window);
  } else {
    // Restoring first takes away the old text and the previous tint; otherwise the tint would
    // build up with repeated clears.
    restoreFromCopy(gc, s.left, s.top, s.width(), s.height());
    graphics::tintRect(gc.screen(), s.left, s.top, s.width(), s.height(), fillColour, backgroundLevel, window);
  }
  return true;
}

bool TextWindow::drawFrame(bool present) {
  if (!usable()) return false;
  if (frameStyle != 1) return true;
  graphics::ScreenSurface& screen = context()->screen();
  const TextSlot& s = slot();
  const uint8_t colours[kFrameWidth] = {fillColour, frameColour, frameColour, fillColour,
                                        frameColour, fillColour, fillColour};
  // Lines run from the outside in: k = 7 takes colours[0], k = 1 takes colours[6]. For a slot
  // whose left is 100 they stand at 93 to 99, clear of the slot's own pixels.
  for (int k = kFrameWidth; k >= 1; --k) {
    graphics::drawBox(screen, s.left - k, s.top - k, s.right + k, s.bottom + k, colours[kFrameWidth - k]);
  }
  if (present) presentSlot();
  return true;
}

void TextWindow::drawDecoratedRun(graphics::GraphicsContext& context, std::string_view run, bool present) {
  const int x = cursorX;
  const int y = cursorY;
  const auto copies = decorationCopies(decoration);
  if (!copies.empty()) {
    facet_.setTextColour(context, copiesInTextColour(decoration) ? textColour : decorationColour);
    for (const Offset& offset : copies) facet_.drawString(context, x + offset.dx, y + offset.dy, run);
  }
  // The text comes last so that it covers its shadow or outline. The cursor follows this advance
  // alone, so decorated text takes the same room as plain text.
  facet_.setTextColour(context, textColour);
  const int advance = facet_.drawString(context, x, y, run);
  cursorX = clampToInt32(static_cast<int64_t>(cursorX) + advance);
  if (decoration == kUnderline) {
    graphics::drawLine(context.screen(), x, y + fontSize + 1, x + advance, y + fontSize + 1, decorationColour);
  }
  if (present) context.presentRect(x - 1, y - 1, advance + 4, fontSize + 2);
}

bool TextWindow::printText(std::string_view sjis, bool present, std::string* printed) {
  if (!usable()) return false;
  graphics::GraphicsContext& gc = *context();
  // Conversion comes before the walk below because it can turn a one-byte character into a
  // two-byte one, which changes both the step and the advance.
  const std::string converted = halfWidth ? toHalfWidth(sjis) : toFullWidth(sjis);
  facet_.setSize(fontSize);
  if (delayEnabled && charDelay != 0) {
    for (size_t at = 0; at < converted.size();) {
      const size_t length = characterLength(converted, at);
      drawDecoratedRun(gc, std::string_view(converted).substr(at, length), present);
      clock_.sleep(static_cast<uint32_t>(charDelay));
      at += length;
    }
  } else {
    drawDecoratedRun(gc, converted, present);
  }
  if (printed != nullptr) *printed += converted;
  return true;
}

void TextWindow::lineFeed() {
  cursorX = slot().left;
  cursorY = clampToInt32(static_cast<int64_t>(cursorY) + lineSpacing + fontSize);
  // With lineSpacing 2 and fontSize 16 a cursor at 22 has moved to 40; a slot bottom of 55 then
  // raises pageFull and 56 does not.
  if (pageCheck && slot().bottom < static_cast<int64_t>(cursorY) + fontSize) pageFull = true;
}

}  // namespace vantor::text
