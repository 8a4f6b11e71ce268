// The selection window: a text window that also holds the items of the
// next selection menu ('$' defines them, ']' shows them) and runs the
// menu, letting the player move a highlight with the keyboard, the joypad
// or the mouse and choose an item or cancel. Interpreter thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "input/input_state.h"
#include "platform/events.h"
#include "text/text_window.h"

namespace vantor::input {

enum class MenuResult : uint8_t {
  Chosen = 0,     // the address of the chosen item is given out
  Cancelled = 1,  // address -1
  NoItems = 2,
  Quit = 3,       // a poll failed: the run is ending
};

// The highlight drawings of `SelectionMenu::highlightStyle`; other values
// draw no highlight at all.
enum HighlightStyle : int32_t {
  kDoubleOutline = 0,
  kSingleOutline = 1,
  kFilledBar = 2,
};

// The player's devices as the menu loop reads them.
struct MenuDevices {
  InputState& input;
  host::HostWindow& host;
  platform::EventPump& events;
};

class SelectionMenu final : public text::TextWindow {
 public:
  using TextWindow::TextWindow;

  // '$': the first of a pair appends `address`, the second closes the item
  // with its text. Only the text count decides how many items there are.
  void addItemAddress(uint32_t address) { itemAddresses.push_back(address); }
  void addItemText(std::string sjisText) { itemTexts.push_back(std::move(sjisText)); }
  int32_t itemCount() const { return static_cast<int32_t>(itemTexts.size()); }
  // Forgets the items given so far and the last choice (a new game).
  void forgetItems() {
    itemAddresses.clear();
    itemTexts.clear();
    lastSelected = 0;
    lastChoiceByMouse = true;
  }

  // Shows the items in the current slot and lets the player choose; the
  // item lists are emptied unless there were none or the run is ending.
  // `address` is the chosen item's address, or -1.
  MenuResult runMenu(const MenuDevices& devices, int32_t& address);

  // The slot fitted to the items (width unless fixedWidth, height unless
  // fixedHeight), as the menu does before it draws.
  void fitSlot();
  // The item whose row band holds screen point (x, y), or -1.
  int32_t itemAt(int x, int y) const;
  // The top of item i's text cell.
  int32_t itemTop(int32_t i) const;
  void drawItemNormal(int32_t i);
  void drawItemHighlighted(int32_t i);

  std::vector<uint32_t> itemAddresses;
  std::vector<std::string> itemTexts;
  int32_t highlightStyle = kDoubleOutline;
  uint8_t highlightColour = 255;
  bool fixedHeight = false;
  bool fixedWidth = true;
  int32_t lastSelected = 0;
  // The last menu was confirmed with the mouse: the next one starts where
  // the pointer is, or moves the pointer to the last choice.
  bool lastChoiceByMouse = true;

 private:
  struct Polled {
    uint16_t keyboard = 0;
    uint16_t joypad = 0;
    uint16_t mouse = 0;
  };
  bool pollDevices(InputState& input, Polled& out);
  int32_t initialHighlight(const MenuDevices& devices);
  // The item under the pointer, when the window is active and the pointer
  // is on the screen image; -1 otherwise.
  int32_t itemUnderPointer(InputState& input) const;
  // Runs the loop after the settle step; the choice, or -1 for none.
  std::optional<int32_t> choose(const MenuDevices& devices, int32_t cur);
  void redrawText(int32_t i, uint8_t colour);
  void presentRow(int32_t i);
};

}  // namespace vantor::input
