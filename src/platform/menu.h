// The main window's menu as data: the bar's items and popups, each item a
// command identifier with its label (Shift-JIS, '&' before the letter of
// the item's mnemonic) and whether it can be chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::platform {

struct MenuEntry {
  enum class Kind : uint8_t { Item, Popup, Separator };
  Kind kind = Kind::Item;
  uint32_t command = 0;      // Item: the command it sends
  std::string label;         // Shift-JIS
  bool enabled = true;       // false: greyed
  std::vector<MenuEntry> entries;  // Popup: what it opens

  bool operator==(const MenuEntry&) const = default;
};

// The bar, left to right.
using Menu = std::vector<MenuEntry>;

// What the full-screen menu strip ended with: nothing (the pointer left
// it), a command of the menu, or one of the strip's own buttons.
struct StripChoice {
  enum class Kind : uint8_t { None, Command, Minimize, Restore, Close };
  Kind kind = Kind::None;
  uint32_t command = 0;  // Command
};

}  // namespace vantor::platform
