// Shift-JIS (CP932) text for the scenario assembly: converting the UTF-8 of
// assembly sources, and quoting page bytes back into assembly literals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor::testkit {

// UTF-8 to Shift-JIS; nullopt when some character has no Shift-JIS form or
// the input is not UTF-8.
std::optional<std::string> utf8ToSjis(std::string_view utf8);
// One Shift-JIS character (one or two bytes) to UTF-8; nullopt when it has
// no Unicode form or does not convert back to the same bytes.
std::optional<std::string> sjisCharToUtf8(std::string_view character);

// The body of a quoted assembly literal: `literal` is the text between the
// quotes, with the escapes \\ \" and \xNN (a raw byte). UTF-8 runs are
// converted to Shift-JIS, raw bytes are kept. On failure returns nullopt
// and sets `error`.
std::optional<std::string> decodeQuoted(std::string_view literal, std::string& error);

// Whether the reader takes every byte of `text` as message text (blanks,
// 0xA0..0xDF, and pairs led by the other bytes from 0x80 up).
bool checkMessageText(std::string_view text, std::string& error);
// Whether the reader's string argument over `text` + ':' ends exactly at
// that ':' (every byte from 0x80 up starts a pair there).
bool checkStringArgument(std::string_view text, std::string& error);

// How the reader splits bytes into characters: message text pairs every
// byte >= 0x80 except 0xA0..0xDF; string arguments pair every byte >= 0x80.
enum class SjisPairing { MessageText, StringArgument };

// A quoted literal ("..." with the quotes) that decodeQuoted turns back
// into exactly `bytes`; characters without a clean UTF-8 form become \xNN.
std::string quoteSjis(std::string_view bytes, SjisPairing pairing);

}  // namespace vantor::testkit
