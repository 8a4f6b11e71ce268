// Dialogs of a headless run, answered by the input script.
#pragma once

#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/headless/script.h"

namespace vantor::platform {

class HeadlessDialogs final : public Dialogs {
 public:
  explicit HeadlessDialogs(ScriptPlayer& script) : script_(script) {}

  // The current `answer` action answers the box; otherwise it gets its
  // default at once: OK, or No for Yes/No (Yes right after `quit`).
  // `answer ok` or `yes` on a Yes/No box is Yes; any answer on an OK box is OK.
  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                       BoxButtons buttons) override;

  // An input dialog of `kind` opens. Answered: the script's action that
  // answers it (its text, number, address or path). Cancelled: the dialog
  // is cancelled (a `cancel`, or another action was current). Exhausted:
  // the script is used up; ScriptExhausted has been posted and the dialog
  // should be cancelled. A current `wait` moves the clock to its end and
  // the script goes on to the next action first.
  InputReply inputDialog(InputKind kind) { return script_.answerInput(kind); }

 private:
  ScriptPlayer& script_;
};

}  // namespace vantor::platform
