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

// How a run is answered where its script ends: Enter at a key wait (the
// leave key once the same wait has had its Enters), the text and the
// number at their dialogs. The engine's own answering and the branch
// explorer's follow this one rule.
struct DefaultAnswers {
  std::string text = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88";  // text dialogs (UTF-8)
  int64_t number = 1;                // number dialogs
  int keyRepeats = 3;                // Enters at one key wait before the leave key (0: never leave)
  std::string leaveKey = "Escape";   // a script key name
};

// The line answering `awaited`; `entersHere` counts the Enters the same
// key wait has had and grows with each. "" for file and network dialogs,
// which have no default answer.
inline std::string defaultAnswerLine(const DefaultAnswers& answers, AwaitedInput awaited, int& entersHere) {
  switch (awaited) {
    case AwaitedInput::Text:
      return scriptTextLine(answers.text);
    case AwaitedInput::Number:
      return "number " + std::to_string(answers.number);
    case AwaitedInput::Network:
    case AwaitedInput::File:
      return {};
    case AwaitedInput::PlayerWait:
      break;
  }
  const bool leave = answers.keyRepeats > 0 && entersHere >= answers.keyRepeats;
  ++entersHere;
  return leave ? "key " + answers.leaveKey : "key Enter";
}

}  // namespace vantor::platform
