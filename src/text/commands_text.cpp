// Message text and the text windows: 'R', 'T', 'A', 'H', 'B'.
#include "text/commands_text.h"

#include "graphics/graphics_context.h"
#include "text/number_display.h"

namespace vantor::text {
namespace {

// Two things can be missing: the owner may hold no context, or it may hold one that is not created
// yet. lineFeed, cursor, keyWait and messageReset fail in both cases and leave the window
// untouched.
bool hasScreen(TextContext& c) {
  const graphics::GraphicsContext* context = c.screens.context();
  return context != nullptr && context->created();
}

// Turns an origin and a size into inclusive edges: x = 10 and w = 100 give right = 109. The sums
// are made in 32 bits, so x + w may pass 65535 without wrapping, and w = 0 gives right = x − 1.
TextSlot slotFrom(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t f) {
  return {x, y, static_cast<int32_t>(x) + w - 1, static_cast<int32_t>(y) + h - 1, f != 0};
}

// Keeps the low 16 bits, which is how a wider or negative value reaches a script variable: −1 is
// stored as 65535.
uint16_t cut16(int32_t value) { return static_cast<uint16_t>(value); }

// The window and the capture step together, so that captured lines match the shown ones. Without a
// screen neither moves.
bool lineFeed(TextContext& c) {
  if (!hasScreen(c)) return false;
  c.messageWindow.lineFeed();
  c.capture.lineFeed();
  return true;
}

bool cursor(TextContext& c) {
  const uint16_t x = c.reader.evaluate();
  const uint16_t y = c.reader.evaluate();
  // The arguments are read before the screen is asked for, so the reader has passed them even when
  // the command then fails.
  if (c.reader.overrun() || !hasScreen(c)) return false;
  c.messageWindow.cursorX = x;
  c.messageWindow.cursorY = y;
  // A cursor placed anew ends the full page. Left set, the flag would make pageIsFull() ask for a
  // key before the next text.
  c.messageWindow.pageFull = false;
  return true;
}

// The key wait between two pages: the marker while waiting, then a fresh page.
bool keyWait(TextContext& c) {
  if (!hasScreen(c)) return false;
  graphics::GraphicsContext& context = *c.screens.context();
  KeyWaitMarker& marker = c.facet.marker();
  if (!c.host.textAdvance()) {
    const TextSlot& slot = c.messageWindow.slot();
    // The cell is 16 pixels a side and the slot's edges are inclusive: right = 639 and bottom =
    // 479 put it at 623, 463. On a 640 by 480 screen this still meets show()'s limits, as 623 + 16
    // = 639 is below 640.
    marker.show(context, slot.right - 16, slot.bottom - 16, c.messageWindow.markerColour);
  }
  uint16_t keys = 0;
  const bool waited = c.input.waitKey(keys, true);
  // Comes before the result is tested, so the marker goes away also when the wait fails. It also
  // has to precede clearSlot: the saved pixels hold the old page and would be put back onto the
  // cleared one. When no marker was shown, the call does nothing.
  marker.hide(context);
  // A failed wait leaves the page, the cursor and the capture as they were.
  if (!waited) return false;
  c.messageWindow.clearSlot(true);
  c.messageWindow.resetCursor();
  // Without a capture the strings stay as they are (and unmarked for reset).
  if (c.capture.on) c.capture.keyWait(c.reader.strings());
  return true;
}

// Needs no screen, since only pendingText grows. The digit count is a plain byte and the value an
// expression, so the two reads must keep this order.
bool number(TextContext& c) {
  const uint8_t n = c.reader.readByte();
  const uint16_t value = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.pendingText += fullWidthNumber(n, value);
  return true;
}

// m = 0 wipes the slot, draws the frame again and moves the cursor back; m = 1 moves the cursor
// back and leaves the old text standing. Other values change nothing and still succeed.
bool messageReset(TextContext& c) {
  const uint16_t m = c.reader.evaluate();
  if (c.reader.overrun() || !hasScreen(c)) return false;
  if (m == 0) {
    c.messageWindow.clearSlot(true);
    c.messageWindow.drawFrame(true);
    c.messageWindow.resetCursor();
  } else if (m == 1) {
    c.messageWindow.resetCursor();
  }
  return true;
}

// 'B' 1 and 3: slot n of the selection or the message window.
template <bool Selection>
bool defineSlot(TextContext& c) {
  uint16_t e[6];
  // All six values are taken before the slot number is checked, so a refused number still leaves
  // the reader behind the arguments.
  for (auto& value : e) value = c.reader.evaluate();
  if (c.reader.overrun() || e[0] >= TextWindow::kSlots) return false;
  TextWindow& window = Selection ? c.selectionWindow : static_cast<TextWindow&>(c.messageWindow);
  // Only the table entry is written. Nothing is drawn, and the window's current slot number stays
  // the same.
  window.slots[e[0]] = slotFrom(e[1], e[2], e[3], e[4], e[5]);
  return true;
}

// Uses e[0] and e[1] only; the other four are evaluated to move the reader past them. Nothing is
// opened here, unlike in messageSlot: the values are left for a later opening of the selection
// window.
bool selectionSlot(TextContext& c) {
  uint16_t e[6];
  for (auto& value : e) value = c.reader.evaluate();
  if (c.reader.overrun() || e[0] >= TextWindow::kSlots) return false;
  c.selectionWindow.currentSlot = e[0];
  c.selectionWindow.frameStyle = e[1];
  c.selectionWindow.keepContents = 0;
  return true;
}

bool messageSlot(TextContext& c) {
  uint16_t e[6];
  for (auto& value : e) value = c.reader.evaluate();
  if (c.reader.overrun() || e[0] >= TextWindow::kSlots) return false;
  MessageWindow& window = c.messageWindow;
  // The slot number, keep flag and style are set before openSlot or closeSlot runs, because
  // neither call is told which slot is meant.
  window.currentSlot = e[0];
  window.keepContents = e[4];
  window.frameStyle = e[1];
  if (e[5] == 0) return window.openSlot(true);
  if (e[5] == 1) return window.closeSlot(true);
  // An m other than 0 or 1 makes the command fail.
  return false;
}

// 'B' 10: the message cursor; 11: the current slots.
template <uint8_t Sub>
bool readState(TextContext& c) {
  script::VariableAddress a;
  script::VariableAddress b;
  // Both addresses are read before either variable is set, so a command that breaks off at the
  // second one changes nothing.
  if (!c.reader.readVariableWithEnd(true, a) || !c.reader.readVariableWithEnd(true, b)) return false;
  script::VariableBank& vars = c.reader.variables();
  if (Sub == 10) {
    // If a and b name the same variable, the later write stays, here the cursor's y.
    vars.set(a, cut16(c.messageWindow.cursorX));
    vars.set(b, cut16(c.messageWindow.cursorY));
  } else {
    vars.set(a, cut16(c.selectionWindow.currentSlot));
    vars.set(b, cut16(c.messageWindow.currentSlot));
  }
  return true;
}

// B21 to B24 and B31 to B34: a corner or the size of a slot into two variables.
template <uint8_t Sub>
bool slotQuery(TextContext& c) {
  script::ScenarioReader& r = c.reader;
  r.evaluate();  // names no slot: the current one is described
  script::VariableAddress a;
  script::VariableAddress b;
  if (Sub < 30) {
    if (!r.readVariableWithEnd(true, a) || !r.readVariableWithEnd(true, b)) return false;
  } else {
    if (!r.readVariable(true, a)) return false;
    // Steps over the byte after the variable without looking at its value, so that the reader
    // stands at b. The forms below 30 leave that byte to readVariableWithEnd, which can refuse it.
    r.readByte();
    if (!r.readVariable(true, b)) return false;
    r.readByte();
  }
  // evaluate and readByte hand back no failure of their own, so running past the end is caught
  // here, before a variable is written.
  if (r.overrun()) return false;
  // The last digit chooses, which lets 21 to 24 and 31 to 34 share the code: 1 and 2 mean the
  // selection window, 3 and 4 the message window. Odd digits give the corner, even ones the size,
  // so 34 yields the message slot's width and height.
  constexpr bool kSelection = Sub % 10 == 1 || Sub % 10 == 2;
  const TextSlot& slot = kSelection ? c.selectionWindow.slot() : c.messageWindow.slot();
  constexpr bool kCorner = Sub % 10 == 1 || Sub % 10 == 3;
  r.variables().set(a, cut16(kCorner ? slot.left : slot.width()));
  r.variables().set(b, cut16(kCorner ? slot.top : slot.height()));
  return true;
}

using R = script::Rows<TextContext>;
// Each row ties a command letter and its sub number, −1 for the letters without one, to a handler.
// The argument letters follow the handler's reads in order: e for evaluate, b for readByte, V for
// a variable with the byte after it. A change to a handler's reads needs the same change in its
// row.
constexpr script::CommandForm kRows[] = {
    R::form<&keyWait>('A', -1, "", "show the key-wait marker, wait for a key (repeat guard), then start a new page"),
    R::form<&messageReset>('B', 0, "e", "message window: m 0 clear, frame and reset the cursor; 1 reset the cursor only"),
    R::form<&defineSlot<true>>('B', 1, "eeeeee", "selection window slot n = x, y, w, h, f: save the background when f != 0"),
    R::form<&selectionSlot>('B', 2, "eeeeee", "selection window: current slot n, frame style s, contents cleared on open (4 unused)"),
    R::form<&defineSlot<false>>('B', 3, "eeeeee", "message window slot n = x, y, w, h, f: save the background when f != 0"),
    R::form<&messageSlot>('B', 4, "eeeeee", "message window: current slot n, frame style s, (2 unused), keep contents k; m 0 open, 1 close"),
    R::form<&readState<10>>('B', 10, "VV", "a, b = the message window's cursor x, y"),
    R::form<&readState<11>>('B', 11, "VV", "a, b = the current slot of the selection window and of the message window"),
    R::form<&slotQuery<21>>('B', 21, "eVV", "a, b = left, top of the selection window's current slot (e unused)"),
    R::form<&slotQuery<22>>('B', 22, "eVV", "a, b = width, height of the selection window's current slot (e unused)"),
    R::form<&slotQuery<23>>('B', 23, "eVV", "a, b = left, top of the message window's current slot (e unused)"),
    R::form<&slotQuery<24>>('B', 24, "eVV", "a, b = width, height of the message window's current slot (e unused)"),
    R::form<&slotQuery<31>>('B', 31, "eVV", "as B 21, the end bytes not checked"),
    R::form<&slotQuery<32>>('B', 32, "eVV", "as B 22, the end bytes not checked"),
    R::form<&slotQuery<33>>('B', 33, "eVV", "as B 23, the end bytes not checked"),
    R::form<&slotQuery<34>>('B', 34, "eVV", "as B 24, the end bytes not checked"),
    R::form<&number>('H', -1, "be", "append v as n full-width digits (0: as many as it has) to the message text"),
    R::form<&lineFeed>('R', -1, "", "new line in the message window"),
    R::form<&cursor>('T', -1, "ee", "message window cursor = x, y"),
};

}  // namespace

// kRows lasts as long as the program, so the result may refer to it at no risk of outliving it.
script::FamilyRows<TextContext> textRows() { return {kRows}; }

}  // namespace vantor::text
