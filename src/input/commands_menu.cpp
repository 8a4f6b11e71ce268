// Selection menus: '$' defines an item, ']' shows the items.
#include "input/commands_menu.h"

#include "graphics/graphics_context.h"

namespace vantor::input {
namespace {

// The first '$' of a pair reads the item's address; the second takes the
// text collected since then (the reader keeps it back while defining).
bool menuItem(MenuContext& c) {
  if (!c.defining) {
    const uint32_t address = c.reader.readAddress();
    if (c.reader.overrun()) return false;
    c.menu.addItemAddress(address);
    c.defining = true;
    return true;
  }
  c.menu.addItemText(std::move(c.pendingText));
  c.pendingText.clear();
  c.defining = false;
  return true;
}

bool showMenu(MenuContext& c) {
  const graphics::GraphicsContext* context = c.screens.context();
  if (context == nullptr || !context->created()) return false;
  if (c.host.menuStopsTextAdvance()) c.host.textAdvanceOff();
  int32_t address = -1;
  const MenuResult result = c.menu.runMenu({c.input, c.host, c.events}, address);
  if (c.messageWindow.clearAfterMenu) {
    c.messageWindow.clearSlot(true);
    c.messageWindow.resetCursor();
  }
  if (c.host.menuStopsTextAdvance()) c.host.textAdvanceOff();
  switch (result) {
    case MenuResult::Chosen:
      c.reader.setPosition(static_cast<int32_t>(address));
      return true;
    case MenuResult::Quit:
      return false;
    default:
      return true;
  }
}

using R = script::Rows<MenuContext>;
constexpr script::CommandForm kRows[] = {
    R::form<&menuItem>('$', -1, "*", "first of a pair: address of a new menu item; second: the item's text is the message text between them"),
    R::form<&showMenu>(']', -1, "", "show the menu items; continue at the chosen item's address (cancel: after the menu)"),
};

}  // namespace

script::FamilyRows<MenuContext> menuRows() { return {kRows}; }

}  // namespace vantor::input
