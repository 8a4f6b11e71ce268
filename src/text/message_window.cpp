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
  return true;
}

}  // namespace vantor::text
