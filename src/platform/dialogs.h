// Message boxes. Texts are Shift-JIS; an absent caption is shown as
// "Error", as the system does, and recorded as "".
#pragma once

#include <optional>
#include <string>

namespace vantor::platform {

enum class BoxButtons : uint8_t { Ok, YesNo };
enum class BoxAnswer : uint8_t { Ok, Yes, No, Cancel };

const char* boxAnswerName(BoxAnswer answer);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box and returns the answer. Main thread only.
  virtual BoxAnswer messageBox(const std::string& sjisText,
                               const std::optional<std::string>& sjisCaption,
                               BoxButtons buttons) = 0;
};

}  // namespace vantor::platform
