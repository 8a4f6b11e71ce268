/*
 * Answers the engine's dialogs without drawing anything: a method asks the script player for the
 * current action and turns it into the dialog's own answer type. Text stays UTF-8 until the last
 * step, where the codec gives Shift-JIS. When the player reports a cancel or a used-up script, the
 * input, file and network dialogs return a default-constructed answer. The volume window takes no
 * script action; it only keeps a pointer to its model.
 */
#include "platform/headless/dialogs.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text_entry.h"

namespace vantor::platform {

BoxAnswer HeadlessDialogs::messageBox(const std::string&, const std::optional<std::string>&, BoxButtons buttons) {
  return script_.answerBox(buttons);
}

InputDialogAnswer HeadlessDialogs::inputDialog(const InputDialogRequest& request) {
  const InputKind kind = request.kind == InputDialogKind::Number ? InputKind::Number : InputKind::Text;
  // Goes round again only for a refused number; the player has already moved past that action, so
  // the next round reads a later one.
  for (;;) {
    const InputReply reply = script_.answerInput(kind);
    if (reply.outcome != InputReply::Answered || reply.action == nullptr) return {};
    // This refers into the player's action list, which a refill may extend, so it must not be kept
    // across another answerInput.
    const ScriptAction& action = *reply.action;
    InputDialogAnswer answer;
    answer.ok = true;
    if (kind == InputKind::Number) {
      // With a range of 1 to 99, `number 100` is refused and `number 99` is taken.
      if (action.number < request.minimum || action.number > request.maximum) {
        std::fprintf(stderr, "vantor36: script line %d: %lld is outside %u to %u; the number dialog stays open\n",
                     action.line, static_cast<long long>(action.number), request.minimum, request.maximum);
        continue;
      }
      answer.value = static_cast<uint16_t>(action.number);
      return answer;
    }
    std::string typed = action.text;
    if (request.kind == InputDialogKind::Text) {
      // As the dialog's field takes it: full-width, up to its maximum.
      typed = textFieldEntry(typed, request.maxChars);
      // Both forms are converted before they are compared, since the change to full-width alone
      // can alter the byte length.
      if (textFieldEntry(action.text, INT32_MAX).size() > typed.size()) {
        std::fprintf(stderr, "vantor36: script line %d: the text field takes at most %d characters\n", action.line,
                     request.maxChars);
      }
    }
    EnteredText entered = enteredTextToShiftJis(codec_, typed);
    if (entered.dropped > 0) {
      std::fprintf(stderr, "vantor36: script line %d: %zu character(s) with no Shift-JIS form left out\n", action.line,
                   entered.dropped);
    }
    answer.text = std::move(entered.sjis);
    return answer;
  }
}

FileDialogAnswer HeadlessDialogs::fileDialog(const FileDialogRequest&) {
  const InputReply reply = script_.answerInput(InputKind::File);
  if (reply.outcome != InputReply::Answered || reply.action == nullptr) return {};
  auto sjis = codec_.fromUtf8(reply.action->text);
  if (!sjis) {
    std::fprintf(stderr, "vantor36: script line %d: the path has no Shift-JIS form; the file dialog is cancelled\n",
                 reply.action->line);
    return {};
  }
  return {true, *sjis};
}

NetworkDialogAnswer HeadlessDialogs::networkDialog(const NetworkDialogRequest& request) {
  const InputReply reply = script_.answerInput(InputKind::Network);
  if (reply.outcome != InputReply::Answered || reply.action == nullptr) return {};
  NetworkDialogAnswer answer;
  answer.ok = true;
  if (reply.action->create) {
    answer.mode = kNetworkCreate;
    answer.address = dottedAddress(request.local);
  } else {
    answer.mode = kNetworkJoin;
    answer.address = dottedAddress(reply.action->address);
    answer.join = reply.action->address;
  }
  return answer;
}

bool HeadlessDialogs::openVolumeWindow(VolumeWindowModel& model) {
  // The pointer doubles as the open flag: a second window is refused until closeVolumeWindow
  // clears it.
  if (volumeModel_ != nullptr) return false;
  volumeModel_ = &model;
  return true;
}

AboutResult HeadlessDialogs::aboutBox(const AboutRequest& request) {
  if (!script_.answerAbout()) return AboutResult::Closed;
  if (request.openHomePage) request.openHomePage();
  return AboutResult::Left;
}

}  // namespace vantor::platform
