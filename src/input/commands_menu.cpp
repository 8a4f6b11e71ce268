// Selection menus: '$' defines an item, ']' shows the items.
#include "core/scenario_decoder.h"

namespace vantor::core {

// The first '$' of a pair reads the item's address; the second takes the
// text collected since then (the reader keeps it back while defining).
bool ScenarioDecoder::commandMenuItem() {
  if (!defining_) {
    const uint32_t address = reader_.readAddress();
    if (reader_.overrun()) return false;
    selectionWindow_.addItemAddress(address);
    defining_ = true;
    return true;
  }
  selectionWindow_.addItemText(std::move(pendingText_));
  pendingText_.clear();
  defining_ = false;
  return true;
}

bool ScenarioDecoder::commandMenu() {
  const graphics::GraphicsContext* context = graphics();
  if (context == nullptr || !context->created()) return false;
  if (host_.menuStopsTextAdvance()) host_.textAdvanceOff();
  int32_t address = -1;
  const input::MenuResult result = selectionWindow_.runMenu({input_, host_, platform_.events}, address);
  if (messageWindow_.clearAfterMenu) {
    messageWindow_.clearSlot(true);
    messageWindow_.resetCursor();
  }
  if (host_.menuStopsTextAdvance()) host_.textAdvanceOff();
  switch (result) {
    case input::MenuResult::Chosen:
      jumpTo(static_cast<uint32_t>(address));
      return true;
    case input::MenuResult::Quit:
      return false;
    default:
      return true;
  }
}

}  // namespace vantor::core
