// Text the player typed (UTF-8, from a dialog or a script) on its way into
// the engine as Shift-JIS: characters with no CP932 form are dropped and
// counted, so that the dialog can say so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vantor::platform {

struct EnteredText {
  std::string sjis;
  size_t dropped = 0;  // characters with no Shift-JIS form (or bad UTF-8 bytes)
};

EnteredText enteredTextToShiftJis(TextCodec& codec, std::string_view utf8);

// What the text input's field keeps of typed text (UTF-8 in and out): it
// takes full-width characters only, so half-width letters, digits,
// punctuation, blanks and katakana become their full-width forms (a
// katakana with a following voiced mark becomes the voiced katakana), and
// at most `maxChars` characters.
std::string textFieldEntry(std::string_view utf8, int maxChars);

// The longest start of `sjis` of at most `maxBytes` bytes that does not
// split a two-byte character.
std::string_view cutShiftJis(std::string_view sjis, size_t maxBytes);

}  // namespace vantor::platform
