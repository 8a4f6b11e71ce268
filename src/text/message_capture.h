// The message capture ('MG'): message text also collected into string
// variables, one line or one page each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::text {

struct MessageCapture {
  bool on = false;
  uint32_t index = 1;   // the string variable the text goes to
  uint32_t start = 0;
  bool lineSplit = true;
  uint8_t mode = 0;     // what a key wait does: 0 back to start, 1/2 that many strings on

  // Empties the string variable the text goes to.
  void emptyTarget(std::vector<std::string>& strings) const {
    if (index < strings.size()) strings[index].clear();
  }
  // Appends printed text to the target.
  void append(std::vector<std::string>& strings, const std::string& text) const {
    if (on && index < strings.size()) strings[index] += text;
  }
  // 'R': a new line goes to the next string when lines are split.
  void lineFeed() {
    if (on && lineSplit) ++index;
  }
  // 'A': after a key wait.
  void keyWait(std::vector<std::string>& strings) {
    if (!on) return;
    switch (mode) {
      case 0:
        index = start;
        emptyTarget(strings);
        break;
      case 1:
      case 2:
        for (int k = 0; k < mode; ++k) {
          ++index;
          emptyTarget(strings);
        }
        break;
      default:
        break;
    }
  }
};

}  // namespace vantor::text
