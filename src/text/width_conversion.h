// The message window's width conversions, also used by the string
// commands. Both walk Shift-JIS text by characters.
#pragma once

#include <string>
#include <string_view>

namespace vantor::text {

// Half-width katakana and punctuation (0xA1 to 0xDD) become the full-width
// character at the same place of "。「」、・をぁぃ…わん" (so half-width
// katakana print as hiragana), a blank becomes the full-width blank, and
// everything else (two-byte characters, ASCII, 0xDE, 0xDF) stays.
std::string toFullWidth(std::string_view sjis);
// The 156 full-width characters that have a one-byte form (the blank, the
// ASCII punctuation, 、。・「」ー, digits, Latin letters and 55 katakana)
// become it; every other character stays.
std::string toHalfWidth(std::string_view sjis);

}  // namespace vantor::text
