// Drawing on the screen: 'CB', 'CC', 'CF', 'CK' 0x01 to 0x03, 'CL', 'CM',
// 'CP', 'CS', 'CT', 'CU', 'CV' and 'CX' 0 to 5.
#include "graphics/commands_draw.h"

#include <array>

#include "graphics/graphics_context.h"
#include "graphics/primitives.h"

namespace vantor::graphics {
namespace {

// Evaluates N expressions strictly in script order, which the callers' structured bindings depend
// on. It does not stop at an overrun; callers that care test the reader afterwards.
template <size_t N>
std::array<int, N> readExpressions(script::ScenarioReader& reader) {
  std::array<int, N> values{};
  for (int& value : values) value = reader.evaluate();
  return values;
}

// The screen to draw on and its window, both null before the screen exists.
struct Target {
  ScreenSurface* screen = nullptr;
  host::WindowHandle* window = nullptr;
};

// Looked up afresh for each command, since the screen may not exist yet. The handlers test only
// the screen pointer, as both pointers are set together from the same context.
Target target(DrawContext& c) {
  GraphicsContext* context = c.screens.context();
  if (context == nullptr || !context->created()) return {};
  return {&context->screen(), context->window()};
}

bool box(DrawContext& c) {
  auto [x, y, w, h, colour] = readExpressions<5>(c.reader);
  if (c.reader.overrun()) return false;
  // Width and height become an inclusive far corner: x = 10 and w = 5 end at column 14. Without a
  // screen the command still succeeds, its arguments consumed.
  if (Target t = target(c); t.screen) drawBox(*t.screen, x, y, x + w - 1, y + h - 1, colour, t.window);
  return true;
}

bool copy(DrawContext& c) {
  auto [sx, sy, w, h, dx, dy] = readExpressions<6>(c.reader);
  if (c.reader.overrun()) return false;
  // The script names the source first, while copyRect takes the destination first, so the pairs
  // change places here.
  if (Target t = target(c); t.screen) copyRect(*t.screen, dx, dy, sx, sy, w, h, t.window);
  return true;
}

bool fill(DrawContext& c) {
  auto [x, y, w, h, colour] = readExpressions<5>(c.reader);
  if (c.reader.overrun()) return false;
  // Uses the same inclusive corner as box, so both commands cover the same rectangle for the same
  // x, y, w and h.
  if (Target t = target(c); t.screen) fillBox(*t.screen, x, y, x + w - 1, y + h - 1, colour, t.window);
  return true;
}

// The kind byte is checked before any expression is read, so an unknown kind fails with its
// arguments still unread.
bool colourEffect(DrawContext& c) {
  const uint8_t kind = c.reader.readByte();
  if (kind < 0x01 || kind > 0x03) return false;
  // All eight expressions are read for each kind, even those it ignores, because the command's
  // form is the same for the three. Reading fewer would leave the reader in the middle of the
  // command.
  auto [x, y, w, h, e5, e6, e7, unused] = readExpressions<8>(c.reader);
  (void)unused;
  if (c.reader.overrun()) return false;
  Target t = target(c);
  if (!t.screen) return true;
  if (kind == 0x01) tintRect(*t.screen, x, y, w, h, e5, e6, t.window);
  if (kind == 0x02) checkerFill(*t.screen, x, y, w, h, e5, e6, e7, t.window);
  if (kind == 0x03) remapIndices(*t.screen, x, y, w, h, e5, e6, e7, t.window);
  return true;
}

bool line(DrawContext& c) {
  auto [x1, y1, x2, y2, colour] = readExpressions<5>(c.reader);
  if (c.reader.overrun()) return false;
  // Both ends are passed on as given, with no width or height to convert.
  if (Target t = target(c); t.screen) drawLine(*t.screen, x1, y1, x2, y2, colour, t.window);
  return true;
}

// Unlike the other handlers here, this one fails when there is no screen, and it passes on the
// result of stretchCopy. The script can therefore see a failure of the stretch itself.
bool stretch(DrawContext& c) {
  auto [sx, sy, sw, sh, dx, dy, dw, dh, f] = readExpressions<9>(c.reader);
  Target t = target(c);
  if (c.reader.overrun() || !t.screen) return false;
  return stretchCopy(*t.screen, dx, dy, dw, dh, sx, sy, sw, sh, f, t.window);
}

bool flood(DrawContext& c) {
  // What was read is not examined: an unreadable argument still fills
  // (the reader's overrun then ends the run).
  auto [x, y, colour] = readExpressions<3>(c.reader);
  if (Target t = target(c); t.screen) floodFill(*t.screen, x, y, colour, t.window);
  return true;
}

bool keyed(DrawContext& c) {
  auto [sx, sy, w, h, dx, dy, k] = readExpressions<7>(c.reader);
  if (c.reader.overrun()) return false;
  // Source and destination change places as in copy; the key colour k comes last in the script.
  if (Target t = target(c); t.screen) keyedCopy(*t.screen, dx, dy, sx, sy, w, h, k, t.window);
  return true;
}

// Reads the variable's address before the coordinates, matching the order in the script. The
// variable is written only after the reads have succeeded, and keeps its old value when there is
// no screen or no alpha value at x, y.
bool alphaAt(DrawContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariableWithEnd(true, v)) return false;
  auto [x, y] = readExpressions<2>(c.reader);
  if (c.reader.overrun()) return false;
  if (Target t = target(c); t.screen) {
    if (auto value = alphaValueAt(*t.screen, x, y)) c.reader.variables().set(v, *value);
  }
  return true;
}

// The mode is a template argument, so 'CU' and 'CV' each get a plain function for the table while
// sharing the argument reading. No window is passed on, unlike in the drawing commands above.
template <AlphaThresholdMode Mode>
bool threshold(DrawContext& c) {
  auto [x, y, w, h, level, v] = readExpressions<6>(c.reader);
  if (c.reader.overrun()) return false;
  if (Target t = target(c); t.screen) alphaThreshold(*t.screen, x, y, w, h, level, v, Mode);
  return true;
}

bool alphaCopies(DrawContext& c) {
  // What was read is not examined; only the selector decides.
  int s = c.reader.evaluate();
  // Rejected before the other seven expressions are read, so the reader then stands just after the
  // selector.
  if (s > 5) return false;
  auto [sx, sy, w, h, dx, dy, m] = readExpressions<7>(c.reader);
  Target t = target(c);
  if (!t.screen) return true;
  if (s == 0) alphaCopy(*t.screen, dx, dy, sx, sy, w, h, t.window);
  // The last expression m is the key colour here; selector 0 reads it but does not use it.
  if (s == 1) keyedCopy(*t.screen, dx, dy, sx, sy, w, h, m, t.window);
  // Selectors 2 to 5 are cast straight to AlphaMove, so the values of that enumeration must stay
  // equal to the script's numbers.
  if (s >= 2) moveAlpha(*t.screen, static_cast<AlphaMove>(s), sx, sy, w, h, dx, dy, m);
  return true;
}

using R = script::Rows<DrawContext>;
// Each row ties two command letters to a handler and its operand string. When a handler changes
// what it reads, its string must change too: 'CK' has one b for the kind byte and eight e for its
// expressions, 'CT' has V for the variable and two e.
constexpr script::CommandForm kRows[] = {
    R::form<&box>('C', 'B', "eeeee", "box outline x, y, w, h in colour c"),
    R::form<&copy>('C', 'C', "eeeeee", "copy sx, sy, w, h to dx, dy (overlap-safe)"),
    R::form<&transitionTransparent>('C', 'D', "eeeeeeeeee", "transition sx, sy, w, h to dx, dy: effect 1-5 (step time t) or 1000/1001, transparent colour c; k: input cancels, result = keys"),
    R::form<&transitionOpaque>('C', 'E', "eeeeeeeee", "transition sx, sy, w, h to dx, dy: effect 1-32 (step time t) or 2000/2001 (level t); k: input cancels, result = keys"),
    R::form<&fill>('C', 'F', "eeeee", "fill x, y, w, h with colour c"),
    R::form<&colourEffect>('C', 'K', "beeeeeeee", "b 1: tint x, y, w, h towards c by a; 2: checkerboard x, y, w, h, cells p, q, colour c; 3: indices d..d+n-1 of x, y, w, h become c..c+n-1 (last expressions unused)"),
    R::form<&line>('C', 'L', "eeeee", "line x1, y1 to x2, y2 in colour c"),
    R::form<&stretch>('C', 'M', "eeeeeeeee", "stretch sx, sy, sw, sh into dx, dy, dw, dh; f bit 0 upside down, bit 1 mirrored; fails when nothing is visible"),
    R::form<&flood>('C', 'P', "eee", "flood fill from x, y with colour c"),
    R::form<&keyed>('C', 'S', "eeeeeee", "copy sx, sy, w, h to dx, dy leaving out colour k"),
    R::form<&alphaAt>('C', 'T', "Vee", "v = alpha value at x, y"),
    R::form<&threshold<AlphaThresholdMode::AtMost>>('C', 'U', "eeeeee", "alpha values <= t in x, y, w, h become v"),
    R::form<&threshold<AlphaThresholdMode::AtLeast>>('C', 'V', "eeeeee", "alpha values >= t in x, y, w, h become v"),
    R::form<&alphaCopies>('C', 'X', "eeeeeeee", "s 0: alpha copy; 1: keyed copy with m; 2/3: alpha plane to/from 16-bit pixels; 4/5: to/from a 24-bit channel (sx, sy, w, h, dx, dy, m)"),
};

}  // namespace

// Hands out the constant table above; a new drawing command becomes reachable through this family
// by adding a row there.
script::FamilyRows<DrawContext> drawRows() { return {kRows}; }

}  // namespace vantor::graphics
