#include "platform/headless/dialogs.h"

namespace vantor::platform {

BoxAnswer HeadlessDialogs::messageBox(const std::string&, const std::optional<std::string>&, BoxButtons buttons) {
  return script_.answerBox(buttons);
}

}  // namespace vantor::platform
