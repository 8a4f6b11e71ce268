// The command table: the language's command letters with their slots, and
// the rows every command family exports — letter, sub-command byte,
// operand signature, one-line effect and the handler. The dispatcher, the
// assembler and the disassembler all read the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace vantor::script {

// A handler runs one command form; false ends the run. It receives the
// context its family was installed with (see FamilyRows).
using Handler = bool (*)(void* context);

// What runs a command form: its handler, its family's context and the
// form's operand signature (see below).
struct DispatchTarget {
  Handler handler = nullptr;
  void* context = nullptr;
  std::string_view operands;
};

// Operand signature letters of a CommandForm:
//   b  byte              w  word (2 bytes, little-endian)
//   a  address (4 bytes, a page offset; a label in the assembly)
//   e  expression (ends with 0x7F)
//   v  variable reference, resolved        V  the same followed by 0x7F
//   u  variable reference, unresolved      U  the same followed by 0x7F
//   s  string argument (ends with ':')
//   k  a selector byte: the operands that follow are those of the row with
//      the same letter and sub-command whose `selector` is that byte
//      (written first, alone: "k")
//   *  a shape of its own, described in operand_shapes.h
struct CommandForm {
  char letter;
  int sub;  // the sub-command byte, or -1 when the letter takes none
  std::string_view operands;
  std::string_view effect;
  int selector = -1;  // for the rows below a "k" form: the selector byte
  // Runs the form; null for the rows below a "k" form, whose handler is
  // the "k" row's.
  Handler handler = nullptr;
  // Identifies the context type the handler expects (one per family).
  const void* contextType = nullptr;
};

// One command letter of the language: its slot (the engine's operation
// number, kept as a column), whether a sub-command byte follows it, and
// what its family does.
struct CommandLetter {
  char letter;
  int slot;
  bool takesSubcommand;
  std::string_view effect;
};

std::span<const CommandLetter> commandLetters();
// The letter's row, or null when the byte is not a command.
const CommandLetter* findCommandLetter(uint8_t byte);
// The slot for a command byte, or -1 when the byte is not a command.
int slotForCommandByte(uint8_t byte);
// True when the letter is followed by a sub-command byte.
bool takesSubcommand(char letter);

// A tag per context type, so that rows and contexts are matched when a
// family is installed.
template <typename Context>
inline constexpr char kContextTag = 0;

// The rows of one command family, all of them taking `Context`.
template <typename Context>
struct FamilyRows {
  std::span<const CommandForm> rows;
};

// Builds a family's rows: `Rows<DrawContext>::form<&drawBox>('C', 'B', "eeeee", "...")`.
template <typename Context>
struct Rows {
  template <bool (*F)(Context&)>
  static bool call(void* context) {
    return F(*static_cast<Context*>(context));
  }
  template <bool (*F)(Context&)>
  static constexpr CommandForm form(char letter, int sub, std::string_view operands, std::string_view effect) {
    return {letter, sub, operands, effect, -1, &call<F>, &kContextTag<Context>};
  }
  // A row below a "k" form: operands and effect for one selector byte.
  static constexpr CommandForm selected(char letter, int sub, std::string_view operands, std::string_view effect,
                                        int selector) {
    return {letter, sub, operands, effect, selector, nullptr, &kContextTag<Context>};
  }
};

}  // namespace vantor::script
