// UTF-8: one encoder and one strict decoder for the whole program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor::platform {

// Appends code point `c` as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Decodes the character at `at` into `c` and moves `at` past it; false, with
// `at` unchanged, for bytes that are not UTF-8 (a cut sequence, an overlong
// form, a surrogate, a value above U+10FFFF).
bool nextUtf8(std::string_view text, size_t& at, char32_t& c);

}  // namespace vantor::platform
