// The operand shapes of the forms whose operands depend on what is read
// (their rows' signature is "*"): the loop head '<', the page call '~',
// the menu item '$', and the sound forms 'SV' and 'SX'. The handlers, the
// assembler and the disassembler all take the shapes from here; each shape
// is a signature as in command_table.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantor::script {

// '<': the kind byte; a kind-0 loop head has two bytes more (read and
// ignored); then exit address, counter variable, limit, direction, step.
inline constexpr uint8_t kLoopKindWithPadding = 0;
constexpr std::string_view loopOperands(uint8_t kind) { return kind == kLoopKindWithPadding ? "bbaVeee" : "aVeee"; }

// '~': a word picks the form.
enum class PageCallForm : uint8_t {
  Fetch,   // v = the page-return value
  Return,  // return from the page call with the value of an expression
  Call,    // call page `word` at an address of that page
};
inline constexpr uint16_t kPageFetchWord = 0xFFFF;
inline constexpr uint16_t kPageReturnWord = 0;
constexpr PageCallForm pageCallForm(uint16_t word) {
  return word == kPageFetchWord ? PageCallForm::Fetch : word == kPageReturnWord ? PageCallForm::Return : PageCallForm::Call;
}
// The operands after the word.
constexpr std::string_view pageCallOperands(PageCallForm form) {
  return form == PageCallForm::Fetch ? "V" : form == PageCallForm::Return ? "e" : "a";
}

// '$': the first of a pair opens an item at an address; the second closes
// it and has no operands.
constexpr std::string_view menuItemOperands(bool opening) { return opening ? "a" : ""; }

// 'SV': an expression, then by its value: 1 to 3 one more expression, 5 or
// 6 a variable, any other value nothing.
constexpr std::string_view volumeOperands(uint16_t e) {
  return e >= 1 && e <= 3 ? "e" : e == 5 || e == 6 ? "v" : "";
}

// 'SX': the line byte and the sub-command byte, then by the sub-command.
enum class LineFadeForm : uint8_t {
  Start = 1,       // duration, target percentage, stop flag
  Finished = 2,    // v = no fade runs on the line
  Stop = 3,        // the fade ends at once
  Percentage = 4,  // v = the line's percentage
  Nothing,         // any other sub-command
};
constexpr LineFadeForm lineFadeForm(uint8_t sub) {
  return sub >= 1 && sub <= 4 ? static_cast<LineFadeForm>(sub) : LineFadeForm::Nothing;
}
constexpr std::string_view lineFadeOperands(uint8_t sub) {
  switch (lineFadeForm(sub)) {
    case LineFadeForm::Start: return "eee";
    case LineFadeForm::Finished:
    case LineFadeForm::Percentage: return "v";
    default: return "";
  }
}

}  // namespace vantor::script
