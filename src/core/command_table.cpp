#include "core/command_table.h"

#include <array>

namespace vantor::core {
namespace {

constexpr CommandFamily kFamilies[] = {
    {'!', 4, "assign an expression to a variable"},
    {'{', 5, "conditional jump when the expression is 0"},
    {'@', 6, "jump"},
    {'\\', 7, "subroutine call, or return with address 0"},
    {']', 8, "selection menu"},
    {'<', 9, "loop head"},
    {'>', 10, "jump back to the loop head"},
    {'~', 11, "page call, page return, or fetch of the page-return value"},
    {'%', 12, "page call to page e + 1, or page return with 0"},
    {'#', 13, "set the data pointer"},
    {'$', 14, "define a menu item"},
    {'&', 15, "continue at the start of page e + 1"},
    {'A', 16, "wait for a key"},
    {'B', 17, "message window settings"},
    {'C', 18, "drawing primitives and copies"},
    {'D', 19, "array pages and bindings"},
    {'E', 20, "screen areas"},
    {'F', 21, "data tables"},
    {'G', 22, "pictures"},
    {'H', 23, "append a number to the message text"},
    {'I', 24, "input"},
    {'J', 25, "picture placement"},
    {'K', 26, "network"},
    {'L', 27, "load"},
    {'M', 28, "strings"},
    {'N', 29, "numeric and array arithmetic"},
    {'O', 30, "end the run"},
    {'P', 31, "palette and fades"},
    {'Q', 32, "save"},
    {'R', 33, "new line in the message window"},
    {'S', 34, "sound"},
    {'T', 35, "message window cursor"},
    {'U', 36, "call stack control"},
    {'V', 37, "tile maps and sprites"},
    {'W', 38, "screen commands"},
    {'X', 39, "append a string variable to the message text"},
    {'Y', 40, "settings and waits"},
    {'Z', 41, "system settings, clocks and machine facts"},
};

// Forms this build knows. Letters with sub-commands list one row per
// sub-command byte; the rest list one row with sub -1.
constexpr CommandForm kForms[] = {
    {'!', -1, "ve", "variable = expression"},
    {'{', -1, "ea", "if expression is 0, jump to the address"},
    {'@', -1, "a", "jump to the address"},
    {'>', -1, "a", "jump to the address (closes a loop)"},
    {'\\', -1, "a", "call the subroutine at the address; address 0 returns"},
    {'<', -1, "*", "kind, [2 bytes], exit address, variable, 0x7F, limit, direction, step"},
    {'~', -1, "*", "word w: 0xFFFF fetch the page-return value, 0 return with a value, else call page w at an address"},
    {'%', -1, "e", "page call to page e + 1; 0 returns"},
    {'&', -1, "e", "continue at the start of page e + 1"},
    {'O', -1, "", "end the run"},
    {'U', 'C', "be", "b 0: drop every call and empty the stack; 1: drop n subroutine calls; 2: drop n page calls"},
    {'U', 'D', "e", "n 0: empty the stack and restart at page 1; 1: return from the current page call"},
    {'U', 'G', "Ve", "pop n saved values into v + n - 1 down to v"},
    {'U', 'R', "V", "v..v+5 = 0, page depth, return depth, saved variables, returns in page call, variables in frame"},
    {'U', 'S', "Ve", "save the n variables from v on the call stack"},
};

constexpr std::array<int8_t, 256> makeSlotTable() {
  std::array<int8_t, 256> slots{};
  for (auto& slot : slots) slot = -1;
  for (const auto& family : kFamilies) slots[static_cast<uint8_t>(family.letter)] = static_cast<int8_t>(family.slot);
  return slots;
}

constexpr std::array<int8_t, 256> kSlots = makeSlotTable();

// Letters whose forms are selected by a sub-command byte.
constexpr std::string_view kSubcommandLetters = "BCDEGIKLMNPQSUVWYZ";

}  // namespace

std::span<const CommandFamily> commandFamilies() { return kFamilies; }
std::span<const CommandForm> commandForms() { return kForms; }

int slotForCommandByte(uint8_t byte) { return kSlots[byte]; }

bool takesSubcommand(char letter) { return kSubcommandLetters.find(letter) != std::string_view::npos; }

const CommandForm* findCommandForm(char letter, int sub) {
  for (const auto& form : kForms) {
    if (form.letter == letter && form.sub == sub) return &form;
  }
  return nullptr;
}

}  // namespace vantor::core
