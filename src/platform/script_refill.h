// Playing on where a headless run's input script ends: the engine can be
// given a refill that answers what the game waits for, one line of script
// at a time (testers let a run go on with default answers this way).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantor::platform {

// What the engine waits for when the script is used up.
enum class AwaitedInput : uint8_t { PlayerWait, Text, Number, Network, File };

// The next line of script (one action, in the script's own syntax), or ""
// to let the run end there.
using ScriptRefill = std::function<std::string(AwaitedInput awaited)>;

// `text "…"` for the input script: the text (UTF-8) quoted, line breaks
// dropped (a line of script cannot hold them).
inline std::string scriptTextLine(const std::string& utf8) {
  std::string out = "text \"";
  for (char c : utf8) {
    if (c == '\n' || c == '\r') continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace vantor::platform
