// Shift-JIS (code page 932) to UTF-8 and back, for the edges of the
// program: the window, dialogs, the state file, logs and the config file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::platform {

class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // Converts `sjis` character by character. A byte (or pair) that has no
  // Unicode form is handed to `onInvalid` byte by byte; without a handler
  // such bytes are dropped from the result.
  virtual std::string toUtf8(std::string_view sjis,
                             const std::function<void(std::string& out, uint8_t byte)>& onInvalid = {}) = 0;
  // nullopt when some character has no Shift-JIS form.
  virtual std::optional<std::string> fromUtf8(std::string_view utf8) = 0;
};

}  // namespace vantor::platform
