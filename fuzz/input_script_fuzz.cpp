// The input script parser on arbitrary text: it either gives actions or one
// error naming the script and a line of it, and the same text always gives
// the same outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto actions = parseScript(text, "fuzz", error);
  if (!actions) {
    if (error.rfind("fuzz:", 0) != 0) __builtin_trap();
    return 0;
  }
  int lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  int previous = 0;
  for (const ScriptAction& action : *actions) {
    // One action a line, in the order of the lines.
    if (action.line <= previous || action.line > lines) __builtin_trap();
    previous = action.line;
  }
  std::string again;
  const auto second = parseScript(text, "fuzz", again);
  if (!second || second->size() != actions->size()) __builtin_trap();
  return 0;
}
