/*
 * Prints through TextWindow and keeps each converted run, noting those that ended beyond the slot.
 */
#include "text/message_window.h"

namespace vantor::text {

bool MessageWindow::startNewPage() {
  if (!clearSlot(true)) return false;
  resetCursor();
  return true;
}

bool MessageWindow::printMessage(const std::string& sjisText) {
  std::string printed;
  if (!TextWindow::printText(sjisText, true, &printed)) return false;
  runs_.push_back(std::move(printed));
  const int64_t limit = static_cast<int64_t>(slot().right) + 1;
  // With right = 639 the limit is 640: a cursor at exactly 640 has filled the line and is no
  // overflow.
  if (cursorX > limit) overflows_.push_back({runs_.size() - 1, cursorX, static_cast<int>(limit)});
  return true;
}

}  // namespace vantor::text
