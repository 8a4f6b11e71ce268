/*
 * Lists the command letters once and answers lookups by byte from an index built at compile time.
 * findCommandLetter() turns a byte into its row through that index, and the slot and sub-command
 * queries go through it, so a byte that is no command is recognised in one place.
 */
#include "script/command_table.h"

#include <array>

namespace vantor::script {
namespace {

constexpr CommandLetter kLetters[] = {
    {'!', 4, false, "assign an expression to a variable"},
    {'{', 5, false, "conditional jump when the expression is 0"},
    {'@', 6, false, "jump"},
    {'\\', 7, false, "subroutine call, or return with address 0"},
    {']', 8, false, "selection menu"},
    {'<', 9, false, "loop head"},
    {'>', 10, false, "jump back to the loop head"},
    {'~', 11, false, "page call, page return, or fetch of the page-return value"},
    {'%', 12, false, "page call to page e + 1, or page return with 0"},
    {'#', 13, false, "set the data pointer"},
    {'$', 14, false, "define a menu item"},
    {'&', 15, false, "continue at the start of page e + 1"},
    {'A', 16, false, "wait for a key"},
    {'B', 17, true, "message window settings"},
    {'C', 18, true, "drawing primitives and copies"},
    {'D', 19, true, "array pages and bindings"},
    {'E', 20, true, "screen areas"},
    {'F', 21, true, "data tables"},
    {'G', 22, true, "pictures"},
    {'H', 23, false, "append a number to the message text"},
    {'I', 24, true, "input"},
    {'J', 25, true, "picture placement"},
    {'K', 26, true, "network"},
    {'L', 27, true, "load"},
    {'M', 28, true, "strings"},
    {'N', 29, true, "numeric and array arithmetic"},
    {'O', 30, false, "end the run"},
    {'P', 31, true, "palette and fades"},
    {'Q', 32, true, "save"},
    {'R', 33, false, "new line in the message window"},
    {'S', 34, true, "sound"},
    {'T', 35, false, "message window cursor"},
    {'U', 36, true, "call stack control"},
    {'V', 37, true, "tile maps and sprites"},
    {'W', 38, true, "screen commands"},
    {'X', 39, false, "append a string variable to the message text"},
    {'Y', 40, false, "settings and waits"},
    {'Z', 41, true, "system settings, clocks and machine facts"},
};

// Maps a byte to its row number, not its slot: 'B' (0x42) gives row 13, whose slot is 17. Bytes
// without a row stay at -1, so row 0 remains distinct from no row. The signed 8-bit entries
// suffice for the 38 rows; more than 128 would not fit.
constexpr std::array<int8_t, 256> makeLetterIndex() {
  std::array<int8_t, 256> index{};
  for (auto& at : index) at = -1;
  // The cast keeps the subscript from going negative where char is signed.
  for (size_t i = 0; i < std::size(kLetters); ++i) index[static_cast<uint8_t>(kLetters[i].letter)] = static_cast<int8_t>(i);
  return index;
}

constexpr std::array<int8_t, 256> kLetterIndex = makeLetterIndex();

}  // namespace

std::span<const CommandLetter> commandLetters() { return kLetters; }

const CommandLetter* findCommandLetter(uint8_t byte) {
  // The index has 256 entries, so a byte value needs no range check. The row returned lives in the
  // static table, so callers may keep the pointer.
  const int i = kLetterIndex[byte];
  return i < 0 ? nullptr : &kLetters[i];
}

int slotForCommandByte(uint8_t byte) {
  const CommandLetter* letter = findCommandLetter(byte);
  return letter != nullptr ? letter->slot : -1;
}

bool takesSubcommand(char letter) {
  const CommandLetter* row = findCommandLetter(static_cast<uint8_t>(letter));
  // A byte that is no command counts as taking no sub-command.
  return row != nullptr && row->takesSubcommand;
}

}  // namespace vantor::script
