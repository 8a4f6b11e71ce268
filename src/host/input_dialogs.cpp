/*
 * Each ask() fills a request for the platform's Dialogs and filters the answer before the scenario
 * gets it: Cancel becomes nullopt, an out-of-range number is dropped, and text is cut to two bytes
 * per allowed character. InputDialogSet then calls afterDialog(), on OK and Cancel alike. Only the
 * caption and the prompt last from one dialog to the next.
 */
#include "host/input_dialogs.h"

#include <algorithm>

#include "host/host_window.h"
#include "platform/text_entry.h"

namespace vantor::host {

std::optional<uint16_t> NumberDialog::ask(uint16_t initial, uint16_t minimum, uint16_t maximum) {
  platform::InputDialogRequest request;
  request.kind = platform::InputDialogKind::Number;
  request.caption = caption_;
  request.initial = initial;
  request.minimum = minimum;
  request.maximum = maximum;
  const platform::InputDialogAnswer answer = dialogs_.inputDialog(request);
  if (!answer.ok) return std::nullopt;
  // The up-down control accepts only values in its range.
  if (answer.value < std::min(minimum, maximum) || answer.value > std::max(minimum, maximum)) return std::nullopt;
  // The check orders the bounds itself, so with minimum 9 and maximum 3 an answer of 5 still
  // passes.
  return answer.value;
}

std::optional<std::string> TextDialog::ask(const std::string& text, int maxChars,
                                           const std::optional<std::string>& prompt) {
  // Tested before the prompt is stored, so a refused call leaves the old prompt in place.
  if (maxChars <= 0) return std::nullopt;
  if (prompt) prompt_ = *prompt;
  // Must come before maxBytes is worked out: 40000 becomes 32767, which allows 65534 bytes.
  maxChars = std::min(maxChars, kTextMaxChars);
  const size_t maxBytes = static_cast<size_t>(maxChars) * 2;
  platform::InputDialogRequest request;
  request.kind = platform::InputDialogKind::Text;
  request.prompt = prompt_;
  request.text = std::string(platform::cutShiftJis(text, maxBytes));
  request.maxChars = maxChars;
  const platform::InputDialogAnswer answer = dialogs_.inputDialog(request);
  if (!answer.ok) return std::nullopt;
  // Cut at a character boundary: half a character would swallow what follows.
  return std::string(platform::cutShiftJis(answer.text, maxBytes));
}

std::optional<std::string> InplaceEdit::ask(int x, int y, int size, const std::string& text, int maxChars) {
  // A negative count would turn into a huge size_t, so it counts as 0; unlike TextDialog, the box
  // is still shown.
  const size_t maxBytes = static_cast<size_t>(std::max(maxChars, 0)) * 2;
  platform::InputDialogRequest request;
  request.kind = platform::InputDialogKind::Inplace;
  request.text = std::string(platform::cutShiftJis(text, maxBytes));
  request.maxChars = std::max(maxChars, 0);
  request.x = x;
  request.y = y;
  request.fontSize = size;
  const platform::InputDialogAnswer answer = dialogs_.inputDialog(request);
  if (!answer.ok) return std::nullopt;
  return std::string(platform::cutShiftJis(answer.text, maxBytes));
}

void InputDialogSet::afterDialog() {
  // A false return means the quit message was taken; end() keeps an earlier reason if there is
  // one.
  if (host_ != nullptr && !host_->pumpOneMessage()) host_->run().end(EndReason::Quit);
}

}  // namespace vantor::host
