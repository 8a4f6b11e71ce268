// The command table: every command letter with its slot in DecoderBase,
// and every known command form with its operands and a one-line effect.
// The dispatcher, the assembler and the disassembler all read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vantor::core {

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
//   *  the form has its own reader in the assembler and disassembler
struct CommandForm {
  char letter;
  int sub;  // the sub-command byte, or -1 when the letter takes none
  std::string_view operands;
  std::string_view effect;
  int selector = -1;  // for the rows below a "k" form: the selector byte
};

struct CommandFamily {
  char letter;
  int slot;  // DecoderBase slot
  std::string_view effect;
};

std::span<const CommandFamily> commandFamilies();
std::span<const CommandForm> commandForms();

// The DecoderBase slot for a command byte, or -1 when the byte is not a
// command (the run then ends).
int slotForCommandByte(uint8_t byte);

// The known form of `letter` with sub-command `sub` (-1: none), or null.
const CommandForm* findCommandForm(char letter, int sub);
// Below a "k" form: the row of `selector`, or null.
const CommandForm* findCommandForm(char letter, int sub, int selector);
// True when the letter is followed by a sub-command byte.
bool takesSubcommand(char letter);

}  // namespace vantor::core
