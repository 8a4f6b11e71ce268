// The player's input dialogs as the string and number commands reach them,
// and the engine's number dialog, text dialog and in-place edit behind
// them: their stored captions and limits, and the rules for what the
// scenario gets back. The platform's Dialogs shows them. One object of
// each kind for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vantor::host {

// The player's input dialogs as the string and number commands reach them:
// number input ('NI', 'NT'), text input ('MI') and the in-place edit box
// ('MJ'). Texts are Shift-JIS. Every call is modal and runs on the main
// thread; the host supplies the dialogs.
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

// "数値入力 - Vantor3.6 Ver.3.14"
inline constexpr const char* kNumberCaption = "\x90\x94\x92l\x93\xfc\x97\xcd - Vantor3.6 Ver.3.14";
// "文字入力 - Vantor3.6 Ver.3.14"
inline constexpr const char* kTextPrompt = "\x95\xb6\x8e\x9a\x93\xfc\x97\xcd - Vantor3.6 Ver.3.14";
inline constexpr int kTextMaxChars = 32767;

class NumberDialog {
 public:
  explicit NumberDialog(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
  void setCaption(const std::string& sjisCaption) { caption_ = sjisCaption; }
  const std::string& caption() const { return caption_; }
  // Starts at `initial` (whatever value the caller holds); the entered
  // value on OK, nullopt on Cancel.
  std::optional<uint16_t> ask(uint16_t initial, uint16_t minimum, uint16_t maximum);

 private:
  platform::Dialogs& dialogs_;
  std::string caption_ = kNumberCaption;
};

class TextDialog {
 public:
  explicit TextDialog(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
  // The entered text, at most 2 × maxChars bytes and never half a
  // character, on OK; nullopt on Cancel or when maxChars <= 0. A given
  // prompt is kept for the dialogs after this one.
  std::optional<std::string> ask(const std::string& text, int maxChars, const std::optional<std::string>& prompt);
  const std::string& prompt() const { return prompt_; }

 private:
  platform::Dialogs& dialogs_;
  std::string prompt_ = kTextPrompt;
};

class InplaceEdit {
 public:
  explicit InplaceEdit(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
  // A borderless edit at game-screen point (x, y), `size` pixels high and
  // maxChars × size wide. The text (at most 2 × maxChars bytes) on OK,
  // nullopt on Cancel.
  std::optional<std::string> ask(int x, int y, int size, const std::string& text, int maxChars);

 private:
  platform::Dialogs& dialogs_;
};

class HostWindow;

// The three together, as the scenario's commands reach them. With a host
// window, each dialog is followed by one handled message, so that the end
// of the run a dialog brought about (the player closed the window, the
// input script was used up) is seen by the command that opened it.
class InputDialogSet final : public InputDialogs {
 public:
  explicit InputDialogSet(platform::Dialogs& dialogs, HostWindow* host = nullptr)
      : number_(dialogs), text_(dialogs), inplace_(dialogs), host_(host) {}

  bool askNumber(uint16_t& value, uint16_t initial, uint16_t minimum, uint16_t maximum) override {
    const auto entered = number_.ask(initial, minimum, maximum);
    afterDialog();
    if (entered) value = *entered;
    return entered.has_value();
  }
  void setNumberCaption(const std::string& sjisCaption) override { number_.setCaption(sjisCaption); }
  int askText(std::string& text, int maxChars, const std::optional<std::string>& prompt) override {
    if (maxChars <= 0) return 0;
    auto entered = text_.ask(text, maxChars, prompt);
    afterDialog();
    if (!entered) return -1;
    text = std::move(*entered);
    return static_cast<int>(text.size() / 2);
  }
  int askInplace(int x, int y, int fontSize, std::string& text, int maxChars) override {
    auto entered = inplace_.ask(x, y, fontSize, text, maxChars);
    afterDialog();
    if (!entered) return 2;
    text = std::move(*entered);
    return 1;
  }

  const NumberDialog& number() const { return number_; }
  const TextDialog& text() const { return text_; }

 private:
  void afterDialog();

  NumberDialog number_;
  TextDialog text_;
  InplaceEdit inplace_;
  HostWindow* host_;
};

}  // namespace vantor::host
