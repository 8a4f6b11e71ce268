// The screen and its window: 'WV', 'WW', 'WX', 'WZ'.
#include "graphics/commands_screen.h"

namespace vantor::graphics {
namespace {

bool viewport(ScreenContext& c) {
  int x = c.reader.evaluate();
  int y = c.reader.evaluate();
  int w = c.reader.evaluate();
  int h = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // The result of setViewport becomes the command's own, so false can mean more than a read past
  // the end.
  return c.screens.setViewport(x, y, w, h);
}

bool recreate(ScreenContext& c) {
  int w = c.reader.evaluate();
  int h = c.reader.evaluate();
  int depth = c.reader.evaluate();
  // Checked before the call, so a cut-off command does not re-create the screen from incomplete
  // operands.
  if (c.reader.overrun()) return false;
  return c.screens.recreateScreen(w, h, depth);
}

bool present(ScreenContext& c) {
  int x = c.reader.evaluate();
  int y = c.reader.evaluate();
  int w = c.reader.evaluate();
  int h = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // Whatever this call does, the command succeeds once its operands are read.
  c.screens.presentRegion(x, y, w, h);
  return true;
}

bool updates(ScreenContext& c) {
  uint8_t b = c.reader.readByte();
  int n = c.reader.evaluate();
  // n is read even when b is not 0, so the test follows both reads; a nonzero b then fails without
  // touching the updates.
  if (c.reader.overrun() || b != 0) return false;
  c.screens.enableUpdates(n != 0);
  return true;
}

using R = script::Rows<ScreenContext>;
// A b in an operand string is a plain byte, read with readByte, against e for an evaluated
// expression.
constexpr script::CommandForm kRows[] = {
    R::form<&viewport>('W', 'V', "eeee", "viewport x, y, w, h: visible rectangle, client size, text-window copies, full present"),
    R::form<&recreate>('W', 'W', "eee", "re-create the screen at w × h and depth (8, 16, 24), keeping the colours"),
    R::form<&present>('W', 'X', "eeee", "updates on; present the rectangle x, y, w, h"),
    R::form<&updates>('W', 'Z', "be", "b must be 0; n 0: updates off; else updates on and the whole screen presented"),
};

}  // namespace

script::FamilyRows<ScreenContext> screenRows() { return {kRows}; }

}  // namespace vantor::graphics
