/*
 * Describes the command language as constant tables and answers lookups on them. One table gives
 * each command letter a slot number, and a second lists operand forms by letter and sub-command. A
 * command byte goes through a 256-entry array derived from the first table, so finding its slot
 * takes one index, while a form is found by walking the second table. Whether a letter is followed
 * by a sub-command byte is kept in a separate string. Nothing here changes at run time, so calls
 * may come in any order.
 */
#include "core/command_table.h"

#include <array>

namespace vantor::core {
namespace {

// Slots run from 4 to 41 without a gap, and the letters A to Z take 16 to 41 in alphabetical
// order, so 'M' is 16 + 12 = 28. Each letter may appear once only: makeSlotTable writes the rows
// in turn, and a second row for a letter would silently replace the slot of the first.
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
    {'A', -1, "", "show the key-wait marker, wait for a key (repeat guard), then start a new page"},
    {'B', 0, "e", "message window: m 0 clear, frame and reset the cursor; 1 reset the cursor only"},
    {'B', 1, "eeeeee", "selection window slot n = x, y, w, h, f: save the background when f != 0"},
    {'B', 2, "eeeeee", "selection window: current slot n, frame style s, contents cleared on open (4 unused)"},
    {'B', 3, "eeeeee", "message window slot n = x, y, w, h, f: save the background when f != 0"},
    {'B', 4, "eeeeee", "message window: current slot n, frame style s, (2 unused), keep contents k; m 0 open, 1 close"},
    {'B', 10, "VV", "a, b = the message window's cursor x, y"},
    {'B', 11, "VV", "a, b = the current slot of the selection window and of the message window"},
    {'B', 21, "eVV", "a, b = left, top of the selection window's current slot (e unused)"},
    {'B', 22, "eVV", "a, b = width, height of the selection window's current slot (e unused)"},
    {'B', 23, "eVV", "a, b = left, top of the message window's current slot (e unused)"},
    {'B', 24, "eVV", "a, b = width, height of the message window's current slot (e unused)"},
    {'B', 31, "eVV", "as B 21, the end bytes not checked"},
    {'B', 32, "eVV", "as B 22, the end bytes not checked"},
    {'B', 33, "eVV", "as B 23, the end bytes not checked"},
    {'B', 34, "eVV", "as B 24, the end bytes not checked"},
    {'H', -1, "be", "append v as n full-width digits (0: as many as it has) to the message text"},
    {'R', -1, "", "new line in the message window"},
    {'T', -1, "ee", "message window cursor = x, y"},
    {'I', 'A', "e", "read an expression and do nothing"},
    {'I', 'C', "eV", "v = the previous cursor shape; the cursor becomes shape e (0 to 13)"},
    {'I', 'G', "Veee", "v.. = 1 or 0 for the count keys from virtual-key code first (last expression unused)"},
    {'I', 'K', "b", "result = key word: 0 key wait with guard, 1 without, 2 mouse, 3 keyboard, 4/5 joypad, 6 all"},
    {'I', 'M', "VV", "poll the mouse; inside the screen: result = key word, x, y = pointer; else result = 0"},
    {'I', 'X', "V", "v = 1 when text advance is on, else 0"},
    {'I', 'Y', "e", "0 text advance off, 2/3 menus stop text advance or not, else text advance on"},
    {'I', 'Z', "ee", "glide the mouse pointer to screen point (x, y) over 100 ms"},
    {'C', 'B', "eeeee", "box outline x, y, w, h in colour c"},
    {'C', 'C', "eeeeee", "copy sx, sy, w, h to dx, dy (overlap-safe)"},
    {'C', 'D', "eeeeeeeeee", "transition sx, sy, w, h to dx, dy: effect 1-5 (step time t) or 1000/1001, transparent colour c; k: input cancels, result = keys"},
    {'C', 'E', "eeeeeeeee", "transition sx, sy, w, h to dx, dy: effect 1-32 (step time t) or 2000/2001 (level t); k: input cancels, result = keys"},
    {'C', 'F', "eeeee", "fill x, y, w, h with colour c"},
    {'C', 'K', "beeeeeeee", "b 1: tint x, y, w, h towards c by a; 2: checkerboard x, y, w, h, cells p, q, colour c; 3: indices d..d+n-1 of x, y, w, h become c..c+n-1 (last expressions unused)"},
    {'C', 'L', "eeeee", "line x1, y1 to x2, y2 in colour c"},
    {'C', 'M', "eeeeeeeee", "stretch sx, sy, sw, sh into dx, dy, dw, dh; f bit 0 upside down, bit 1 mirrored; fails when nothing is visible"},
    {'C', 'P', "eee", "flood fill from x, y with colour c"},
    {'C', 'S', "eeeeeee", "copy sx, sy, w, h to dx, dy leaving out colour k"},
    {'C', 'T', "Vee", "v = alpha value at x, y"},
    {'C', 'U', "eeeeee", "alpha values <= t in x, y, w, h become v"},
    {'C', 'V', "eeeeee", "alpha values >= t in x, y, w, h become v"},
    {'C', 'X', "eeeeeeee", "s 0: alpha copy; 1: keyed copy with m; 2/3: alpha plane to/from 16-bit pixels; 4/5: to/from a 24-bit channel (sx, sy, w, h, dx, dy, m)"},
    {'E', 'S', "eeeeee", "area n := colour c, rectangle x, y, w, h"},
    {'E', 'C', "e", "fill area n with its colour (0: the visible screen with colour 0) and present it"},
    {'G', 0x00, "e", "load picture n and draw it opaque; count a view"},
    {'G', 0x01, "ee", "load picture n and draw it with key colour c (8-bit pictures) or its alpha; count a view"},
    {'G', 'S', "eV", "v..v+3 = x, y, width, height of picture n (placement applied)"},
    {'G', 'X', "ee", "draw picture a blended through picture b as its alpha plane; count a view"},
    {'J', 0x00, "ee", "the next picture loaded goes to x, y"},
    {'J', 0x01, "ee", "the next picture loaded moves by x, y"},
    {'J', 0x02, "ee", "every following picture goes to x, y"},
    {'J', 0x03, "ee", "every following picture moves by x, y"},
    {'J', 0x04, "", "end the standing placement"},
    {'P', 'C', "e", "picture options: bit 2 apply the palette, bit 1 process, bit 0 draw to the screen"},
    {'P', 'D', "e", "picture brightness = v & 0xFF"},
    {'P', 'G', "Vee", "v.. = red, green, blue of count palette entries from start"},
    {'P', 'N', "e", "draw picture n without its palette from now on"},
    {'P', 'P', "Vee", "count palette entries from start = red, green, blue from v.."},
    {'P', 'S', "eeee", "palette entry i = r, g, b"},
    {'U', 'C', "be", "b 0: drop every call and empty the stack; 1: drop n subroutine calls; 2: drop n page calls"},
    {'U', 'D', "e", "n 0: empty the stack and restart at page 1; 1: return from the current page call"},
    {'U', 'G', "Ve", "pop n saved values into v + n - 1 down to v"},
    {'U', 'R', "V", "v..v+5 = 0, page depth, return depth, saved variables, returns in page call, variables in frame"},
    {'U', 'S', "Ve", "save the n variables from v on the call stack"},
    {'W', 'V', "eeee", "viewport x, y, w, h: visible rectangle, client size, text-window copies, full present"},
    {'W', 'W', "eee", "re-create the screen at w × h and depth (8, 16, 24), keeping the colours"},
    {'W', 'X', "eeee", "updates on; present the rectangle x, y, w, h"},
    {'W', 'Z', "be", "b must be 0; n 0: updates off; else updates on and the whole screen presented"},
};

// Turns the family list inside out, from rows that name a letter to an array indexed by the
// letter's byte value.
constexpr std::array<int8_t, 256> makeSlotTable() {
  std::array<int8_t, 256> slots{};
  // The array starts out as zeros, and 0 would read as a slot number. Filling it with -1 first
  // lets a byte that has no family be told apart, and it must come before the family slots are
  // written.
  for (auto& slot : slots) slot = -1;
  // The cast to uint8_t keeps the index from going negative where char is signed and a letter lies
  // above 0x7F. The slot is narrowed to int8_t, so slot numbers must stay at 127 or below; the
  // highest now is 41.
  for (const auto& family : kFamilies) slots[static_cast<uint8_t>(family.letter)] = static_cast<int8_t>(family.slot);
  return slots;
}

// Being constexpr, the array is worked out during compilation. It is ready before any other static
// object is set up, and an index outside the array in makeSlotTable would stop the build.
constexpr std::array<int8_t, 256> kSlots = makeSlotTable();

// Letters whose forms are selected by a sub-command byte.
constexpr std::string_view kSubcommandLetters = "BCDEGIJKLMNPQSUVWYZ";

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and costs no copy.
std::span<const CommandFamily> commandFamilies() { return kFamilies; }
// Rows come in table order, grouped by letter but not sorted, so a caller cannot use a binary
// search on them.
std::span<const CommandForm> commandForms() { return kForms; }

// A uint8_t cannot exceed 255, so every argument has an entry and no range check is needed. '@'
// gives 6, and 'a' gives -1 because lower-case letters name no family.
int slotForCommandByte(uint8_t byte) { return kSlots[byte]; }

// The answer comes from the letter string and not from the form table, so a letter that gains its
// first sub-command has to be added there as well as in kForms. 'B' gives true. 'H' gives false
// although its form starts with a byte operand, since its row has sub -1. A zero character gives
// false too, because a string_view does not count the terminator.
bool takesSubcommand(char letter) { return kSubcommandLetters.find(letter) != std::string_view::npos; }

// For a letter without sub-commands the caller must pass -1: '@' with -1 finds its row, '@' with 0
// finds none. For the others the sub-command is the raw byte value, which may be a small number,
// as in 'B' with 10, or a character code, as in 'C' with 'F'.
const CommandForm* findCommandForm(char letter, int sub) {
  for (const auto& form : kForms) {
    // The first match wins, so a second row with the same letter and sub-command would never be
    // returned. The pointer leads into the constant table, so the caller may keep it and must not
    // free it.
    if (form.letter == letter && form.sub == sub) return &form;
  }
  // Null covers both an unknown letter and a known letter with a sub-command not listed, such as
  // 'B' with 12, so callers have to test for it before reading the row.
  return nullptr;
}

}  // namespace vantor::core
