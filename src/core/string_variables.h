// The string variables and the character rules the string commands count
// by. Texts are Shift-JIS; a number that is not below the count names no
// variable: it reads as an empty text and writes to it are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::core {

using StringList = std::vector<std::string>;

// S[i], or an empty text when i names no variable.
const std::string& stringAt(const StringList& strings, uint32_t i);
// S[i] = text (cut at its first zero byte); ignored when i names no variable.
void setString(StringList& strings, uint32_t i, std::string_view text);
// 'MZ': c + 1 variables, the first min(old, new) kept, new ones empty.
void resizeStrings(StringList& strings, uint16_t c);

// The text up to its first zero byte, as the engine keeps texts.
std::string_view untilZero(std::string_view text);

// Characters by the general rule: one byte below 0x80 or 0xA1 to 0xDF,
// two bytes otherwise.
size_t characterCount(std::string_view text);
// Byte offset after `n` characters from `from`; nullopt when the text ends first.
std::optional<size_t> skipCharacters(std::string_view text, size_t from, size_t n);
// The first n characters (fewer when the text is shorter).
std::string_view firstCharacters(std::string_view text, size_t n);
// Characters as 'ML' and 'MG' 7 count them: 0x81 to 0x9F and 0xE0 to 0xFC
// lead two-byte characters.
uint16_t lengthInCharacters(std::string_view text);

// 'MD' and 'ME': the first k characters of `dest` followed by up to n
// characters of `source` from its character s; nullopt when the source has
// fewer than s characters (the destination then stays).
std::optional<std::string> cutAndJoin(std::string_view dest, size_t k, std::string_view source, size_t s, size_t n);
// 'MF': the distance in characters from character s of `text` to the first
// occurrence of `needle`; nullopt when the text has fewer than s characters
// or the needle does not occur.
std::optional<uint16_t> findFrom(std::string_view text, std::string_view needle, size_t s);
// 'MP': the first n characters, or the text filled with full-width blanks
// up to n characters.
std::string cutOrFill(std::string_view text, size_t n);
// 'ND' 'H': n = 0 the whole text; a shorter text gets full-width blanks in
// front up to n characters; otherwise its last n characters.
std::string rightAligned(std::string_view text, size_t n);
// 'MH': v in decimal with d digits; n = 0 takes d; n > d puts full-width
// blanks first; n < d keeps the last n digits; digits become "０".."９".
std::string fullWidthNumberText(uint16_t n, uint16_t v);

// 'MN' 0: the bytes of `text` with their terminating zero, two to a value,
// the first byte in the low half; an odd count leaves the last high half 0.
std::vector<uint16_t> packText(std::string_view text);
// 'MN' 1: the text held in `values` in the same order, up to the first zero byte.
std::string unpackText(const std::vector<uint16_t>& values);

}  // namespace vantor::core
