// The player's input dialogs as the string and number commands reach them:
// number input ('NI', 'NT'), text input ('MI') and the in-place edit box
// ('MJ'). Texts are Shift-JIS. Every call is modal and runs on the main
// thread; the host supplies the dialogs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantor::core {

class InputDialogs {
 public:
  virtual ~InputDialogs() = default;
  // Starts at `initial` within minimum to maximum; true with `value`
  // replaced on OK, false on Cancel.
  virtual bool askNumber(uint16_t& value, uint16_t initial, uint16_t minimum, uint16_t maximum) = 0;
  // The caption of the number dialogs from now on.
  virtual void setNumberCaption(const std::string& sjisCaption) = 0;
  // Starts with `text`; at most `maxChars` full-width characters under
  // `prompt` (absent: the last one given). On OK `text` is replaced and the
  // result is its byte length / 2; -1 on Cancel; 0 when maxChars <= 0.
  virtual int askText(std::string& text, int maxChars, const std::optional<std::string>& prompt) = 0;
  // An edit box at client point (x, y), `fontSize` pixels high and
  // maxChars × fontSize wide, holding `text` cut to 2 × maxChars bytes.
  // 1 on OK with `text` replaced, 2 on Cancel.
  virtual int askInplace(int x, int y, int fontSize, std::string& text, int maxChars) = 0;
};

}  // namespace vantor::core
