// Dialogs of a headless run, answered by the input script.
#pragma once

#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/headless/script.h"
#include "platform/text_codec.h"

namespace vantor::platform {

class HeadlessDialogs final : public Dialogs {
 public:
  HeadlessDialogs(ScriptPlayer& script, TextCodec& codec) : script_(script), codec_(codec) {}

  // The current `answer` action answers the box; otherwise it gets its
  // default at once: OK, or No for Yes/No (Yes right after `quit`).
  // `answer ok` or `yes` on a Yes/No box is Yes; any answer on an OK box is OK.
  using Dialogs::messageBox;
  BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                       BoxButtons buttons) override;

  // An input dialog of `kind` opens. Answered: the script's action that
  // answers it (its text, number, address or path). Cancelled: the dialog
  // is cancelled (a `cancel`, or another action was current). Exhausted:
  // the script is used up; ScriptExhausted has been posted and the dialog
  // should be cancelled. A current `wait` moves the clock to its end and
  // the script goes on to the next action first.
  InputReply inputDialog(InputKind kind) { return script_.answerInput(kind); }

  // The scenario's input dialogs: `number N` answers a number dialog (a
  // number outside the range is refused, as the up-down control refuses
  // it, and the next action answers), `text STRING` a text or in-place
  // edit (characters with no Shift-JIS form are dropped, with a note on
  // stderr); `cancel` and the other cases as above.
  InputDialogAnswer inputDialog(const InputDialogRequest& request) override;
  // `network create` creates (the field shows this machine's address);
  // `network join A.B.C.D` joins A.B.C.D, typed into the field.
  NetworkDialogAnswer networkDialog(const NetworkDialogRequest& request) override;

  // `file PATH` answers a file dialog with PATH (UTF-8, as it is given; a
  // path with no Shift-JIS form cancels it, with a note on stderr);
  // `cancel` and the other cases as above.
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;

  // The volume window opens (nothing is drawn) and stays open until it is
  // closed; the script cannot touch its controls.
  bool openVolumeWindow(VolumeWindowModel& model) override;
  void closeVolumeWindow() override { volumeModel_ = nullptr; }
  bool volumeWindowOpen() const override { return volumeModel_ != nullptr; }
  // The About box: a current `answer ok` or `answer yes` presses its
  // home-page button; otherwise it is closed at once.
  AboutResult aboutBox(const AboutRequest& request) override;

 private:
  ScriptPlayer& script_;
  TextCodec& codec_;
  VolumeWindowModel* volumeModel_ = nullptr;
};

}  // namespace vantor::platform
