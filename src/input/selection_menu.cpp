/*
 * Lays out the collected menu items in a message slot, lets the player pick one by keyboard,
 * joypad or mouse, and hands back the script address of the choice. `runMenu` drives it: size and
 * open the slot, print the items, wait for old keys to be let go, set the first highlight, then
 * loop in `choose`. Drawing and hit testing share the row geometry of `itemTop` and `itemAt`, so a
 * change of spacing has to reach both. The last selection and whether the mouse made it are kept
 * for the next menu.
 */
#include "input/selection_menu.h"

#include <algorithm>

#include "graphics/primitives.h"
#include "input/key_word.h"
#include "input/player_wait.h"
#include "text/shift_jis.h"

namespace vantor::input {
namespace {

constexpr uint16_t kDirections = kKeyUp | kKeyDown | kKeyLeft | kKeyRight;

// Layout sums are formed in 64 bits and pinned here, so an extreme value ends at the int32 limit
// and does not wrap round.
int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Characters of a Shift-JIS text, one- and two-byte ones counting 1.
int64_t characterCount(const std::string& text) {
  int64_t count = 0;
  for (size_t at = 0; at < text.size(); at += text::characterLength(text, at)) ++count;
  return count;
}

// The highlight after a direction: from none, up or left reach the first
// item and down or right the last; from an item, up and down move by one,
// left and right jump to the ends. Other combinations stay.
int32_t moved(int32_t cur, uint16_t direction, int32_t count) {
  if (cur < 0) {
    if (direction == kKeyUp || direction == kKeyLeft) return 0;
    if (direction == kKeyDown || direction == kKeyRight) return count - 1;
    return cur;
  }
  int32_t next = cur;
  switch (direction) {
    case kKeyUp: next = cur - 1; break;
    case kKeyDown: next = cur + 1; break;
    case kKeyLeft: next = 0; break;
    case kKeyRight: next = count - 1; break;
    default: return cur;
  }
  // The highlight stops at the ends: up on item 0 stays on item 0.
  return std::clamp(next, 0, count - 1);
}

}  // namespace

// With top 100, line spacing 4 and font size 16, item 2 starts at 100 + 4 + 2 * 20 = 144.
int32_t SelectionMenu::itemTop(int32_t i) const {
  return clampToInt32(static_cast<int64_t>(slot().top) + lineSpacing + static_cast<int64_t>(i) * (fontSize + lineSpacing));
}

// Rows are counted from the slot's top, so the spacing above an item belongs to that item: with
// top 100 and pitch 20, y from 140 to 159 is item 2. The pitch test also keeps the division from
// dividing by zero.
int32_t SelectionMenu::itemAt(int x, int y) const {
  const text::TextSlot& s = slot();
  const int64_t pitch = static_cast<int64_t>(fontSize) + lineSpacing;
  if (pitch <= 0 || x < s.left || x > s.right || y < s.top || y > s.bottom) return -1;
  const int64_t item = (static_cast<int64_t>(y) - s.top) / pitch;
  return item < itemCount() ? static_cast<int32_t>(item) : -1;
}

int32_t SelectionMenu::itemUnderPointer(InputState& input) const {
  platform::PointerPoint at;
  if (!input.pointerOnScreen(at)) return -1;
  return itemAt(at.x, at.y);
}

void SelectionMenu::fitSlot() {
  text::TextSlot& s = slot();
  const int64_t n = itemCount();
  if (!fixedWidth) {
    int64_t longest = 0;
    for (const std::string& item : itemTexts) longest = std::max(longest, characterCount(item));
    s.right = clampToInt32(s.left + 1 + static_cast<int64_t>(fontSize) * longest);
  }
  if (!fixedHeight) {
    // Leaves one line spacing below the last row: top 100, spacing 4, font size 16 and three items
    // give 163, while the last text row ends at 159.
    s.bottom = clampToInt32(static_cast<int64_t>(s.top) + lineSpacing - 1 + n * (static_cast<int64_t>(fontSize) + lineSpacing));
  }
}

void SelectionMenu::presentRow(int32_t i) {
  const text::TextSlot& s = slot();
  const int32_t y = itemTop(i);
  // Covers the outer outline, which runs from y - 2 to y + fontSize + 1, hence fontSize + 4 rows.
  context()->presentRect(s.left, y - 2, s.right - s.left + 1, fontSize + 4);
}

// The item's text again at its cell, in `colour`.
void SelectionMenu::redrawText(int32_t i, uint8_t colour) {
  // `printText` takes no colour argument, so the member is changed for the call and put back;
  // otherwise later items would be drawn in the highlight's colour.
  const uint8_t saved = textColour;
  textColour = colour;
  cursorX = slot().left;
  cursorY = itemTop(i);
  // `runMenu` may have left the page marked full after the last item, and this row already has its
  // place.
  pageFull = false;
  printText(itemTexts[static_cast<size_t>(i)], false);
  textColour = saved;
}

void SelectionMenu::drawItemNormal(int32_t i) {
  graphics::GraphicsContext* gc = context();
  if (gc == nullptr || !gc->created() || i < 0 || i >= itemCount()) return;
  if (highlightStyle < kDoubleOutline || highlightStyle > kFilledBar) return;
  graphics::ScreenSurface& screen = gc->screen();
  const text::TextSlot& s = slot();
  const int32_t y = itemTop(i);
  if (backgroundLevel != 255) {
    const int w = s.right - s.left + 1;
    const int h = fontSize + 4;
    // The saved background goes back before the tint, so that repeated redraws do not tint an
    // already tinted row again. The text comes last because both steps cover it.
    if (graphics::Surface* copy = backgroundCopy()) gc->copyRectFrom(*copy, s.left, y - 2, w, h, s.left, y - 2);
    graphics::tintRect(screen, s.left, y - 2, w, h, fillColour, backgroundLevel);
    redrawText(i, textColour);
  } else if (highlightStyle == kDoubleOutline) {
    graphics::drawBox(screen, s.left + 1, y - 1, s.right - 1, y + fontSize, fillColour);
    graphics::drawBox(screen, s.left, y - 2, s.right, y + fontSize + 1, fillColour);
    redrawText(i, textColour);
  } else if (highlightStyle == kSingleOutline) {
    graphics::drawBox(screen, s.left, y - 2, s.right, y + fontSize + 1, fillColour);
  } else {
    graphics::fillBox(screen, s.left, y - 2, s.right, y + fontSize + 1, fillColour);
    redrawText(i, textColour);
  }
  presentRow(i);
}

void SelectionMenu::drawItemHighlighted(int32_t i) {
  graphics::GraphicsContext* gc = context();
  if (gc == nullptr || !gc->created() || i < 0 || i >= itemCount()) return;
  graphics::ScreenSurface& screen = gc->screen();
  const text::TextSlot& s = slot();
  const int32_t y = itemTop(i);
  switch (highlightStyle) {
    case kDoubleOutline:
      graphics::drawBox(screen, s.left + 1, y - 1, s.right - 1, y + fontSize, frameColour);
      graphics::drawBox(screen, s.left, y - 2, s.right, y + fontSize + 1, frameColour);
      break;
    case kSingleOutline:
      graphics::drawBox(screen, s.left, y - 2, s.right, y + fontSize + 1, highlightColour);
      break;
    case kFilledBar:
      // The bar takes the text colour and the text the fill colour, so the item appears inverted.
      graphics::fillBox(screen, s.left, y - 2, s.right, y + fontSize + 1, textColour);
      redrawText(i, fillColour);
      break;
    default:
      return;
  }
  presentRow(i);
}

// Keeps the devices apart, unlike `pollAll`, because `choose` treats a mouse confirm differently
// from a key or pad confirm.
bool SelectionMenu::pollDevices(InputState& input, Polled& out) {
  return input.pollKeyboard(out.keyboard) && input.pollJoypad(out.joypad, PollRound::Again) &&
         input.pollMouse(out.mouse, PollRound::Again);
}

// After a choice by key the last item is highlighted again, or item 0 if there is none. After a
// choice by mouse the item under the pointer wins; failing that, the pointer glides to the last
// item, so pointer and highlight agree. Returns -1 when nothing is to be highlighted.
int32_t SelectionMenu::initialHighlight(const MenuDevices& devices) {
  const int32_t n = itemCount();
  if (!lastChoiceByMouse) return lastSelected >= 0 && lastSelected < n ? lastSelected : 0;
  const int32_t under = itemUnderPointer(devices.input);
  if (under >= 0) return under;
  if (lastSelected < 0 || lastSelected >= n) return -1;
  const text::TextSlot& s = slot();
  const int32_t y = itemTop(lastSelected);
  const int64_t centreX = (static_cast<int64_t>(s.left) + s.right) / 2;
  const int64_t centreY = (2 * static_cast<int64_t>(y) + fontSize - 1) / 2;
  devices.host.glideCursorTo(clampToInt32(centreX), clampToInt32(centreY));
  return lastSelected;
}

// Returns the item index, -1 for cancel, or nothing when the run is ending. A confirm is
// remembered when pressed and acted on in a later pass, normally when it is let go.
std::optional<int32_t> SelectionMenu::choose(const MenuDevices& devices, int32_t cur) {
  InputState& input = devices.input;
  const int32_t n = itemCount();
  lastChoiceByMouse = false;
  bool keyConfirm = false;
  bool mouseConfirm = false;
  std::optional<platform::PointerPoint> lastPointer;
  platform::PointerPoint at;
  // Remembering the starting position keeps a resting pointer from taking the highlight away from
  // the keys; only a move counts.
  if (input.pointerOnScreen(at)) lastPointer = at;
  PlayerWait wait(devices.events);
  for (;;) {
    int32_t cand = cur;
    Polled polled;
    if (!pollDevices(input, polled)) return std::nullopt;
    const uint16_t kj = polled.keyboard | polled.joypad;
    const uint16_t m = polled.mouse;
    // Cancel counts only on its own: together with any other key of the word it is ignored.
    if ((kj | m) == kKeyCancel) return -1;
    if (kj & kKeyConfirm) keyConfirm = true;
    if (m & kKeyConfirm) mouseConfirm = true;
    const uint16_t direction = kj & kDirections;
    const bool onScreen = input.pointerOnScreen(at);
    if (direction != 0) {
      cand = moved(cur, direction, n);
    } else if (onScreen && (!lastPointer || *lastPointer != at)) {
      // A pointer moved off the items gives -1, which removes the highlight.
      cand = itemAt(at.x, at.y);
      lastPointer = at;
    }
    if (cand != cur) {
      if (cur != -1) drawItemNormal(cur);
      if (cand != -1) drawItemHighlighted(cand);
      cur = cand;
    }
    const int32_t under = onScreen ? itemAt(at.x, at.y) : -1;
    // Dragging off the items drops the pending click, so letting go there chooses nothing.
    if (under < 0) mouseConfirm = false;
    // Fires as soon as the word is no longer exactly confirm: 0x10 followed by 0 chooses on
    // release, while 0x11 (confirm with up) chooses the newly reached item in the same pass.
    if (keyConfirm && kj != kKeyConfirm && cand >= 0) return cand;
    if (mouseConfirm && m != kKeyConfirm && cand >= 0 && under == cand) {
      lastChoiceByMouse = true;
      return cand;
    }
    if (direction != 0) {
      // One move per press: wait for the direction to be let go. A poll
      // that fails stops waiting; the next pass then ends the menu.
      for (;;) {
        uint16_t keyboard = 0;
        uint16_t joypad = 0;
        if (!input.pollKeyboard(keyboard) || !input.pollJoypad(joypad, PollRound::Again)) break;
        if (((keyboard | joypad) & kDirections) == 0) break;
        input.rest(std::nullopt);
      }
    }
    input.rest(std::nullopt);
  }
}

// `address` is -1 unless the result is Chosen. The quit exits return before the item lists are
// cleared and the slot is closed.
MenuResult SelectionMenu::runMenu(const MenuDevices& devices, int32_t& address) {
  address = -1;
  const int32_t n = itemCount();
  if (n < 1) return MenuResult::NoItems;
  fitSlot();
  if (!openSlot(false)) return MenuResult::Quit;
  const text::TextSlot& s = slot();
  for (const std::string& item : itemTexts) {
    printText(item, false);
    cursorX = s.left;
    cursorY = clampToInt32(static_cast<int64_t>(cursorY) + fontSize + lineSpacing);
    if (pageCheck && s.bottom < static_cast<int64_t>(cursorY) + fontSize) pageFull = true;
  }
  presentSlot();

  // Settle: a confirm or a direction still held from before is ignored.
  Polled polled;
  for (;;) {
    if (!pollDevices(devices.input, polled)) return MenuResult::Quit;
    if ((polled.keyboard | polled.joypad | polled.mouse) != kKeyConfirm &&
        ((polled.keyboard | polled.joypad) & kDirections) == 0) {
      break;
    }
    devices.input.rest(std::nullopt);
  }

  // This menu may be shorter than the last one: a selection of 5 among 3 items becomes 2.
  if (lastSelected >= n) lastSelected = n - 1;
  const int32_t cur = initialHighlight(devices);
  if (cur >= 0) drawItemHighlighted(cur);
  const std::optional<int32_t> choice = choose(devices, cur);
  if (!choice) return MenuResult::Quit;

  // An item whose '$' pair lost its address (a ']' between the two '$')
  // has nowhere to go: choosing it counts as no choice.
  const bool chosen = *choice >= 0 && static_cast<size_t>(*choice) < itemAddresses.size();
  if (chosen) {
    address = static_cast<int32_t>(itemAddresses[static_cast<size_t>(*choice)]);
    lastSelected = *choice;
  }
  // Cleared only after the address is copied out; the next menu's items then start from empty
  // lists.
  itemAddresses.clear();
  itemTexts.clear();
  closeSlot(true);
  return chosen ? MenuResult::Chosen : MenuResult::Cancelled;
}

}  // namespace vantor::input
