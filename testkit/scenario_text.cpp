/*
 * Turns the body of a quoted assembly literal into Shift-JIS bytes, checks that the reader would
 * split those bytes as intended, and quotes bytes back into a literal. Both directions go through
 * one shared codec, and the pairing of bytes decides where a character starts. decodeQuoted undoes
 * quoteSjis: whatever does not survive the round trip through UTF-8 is written as \xNN, which
 * decodeQuoted copies unchanged.
 */
#include "testkit/scenario_text.h"

#include <cstdio>

#include "platform/cp932_codec.h"

namespace vantor::testkit {
namespace {

// Built on the first call and then shared by the conversions in both directions.
platform::Cp932Codec& codec() {
  static platform::Cp932Codec instance;
  return instance;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0xB1 shows the difference: in message text it stands alone, in a string argument it takes the
// next byte with it.
bool isPaired(uint8_t byte, SjisPairing pairing) {
  if (byte < 0x80) return false;
  if (pairing == SjisPairing::MessageText && byte >= 0xA0 && byte <= 0xDF) return false;
  return true;
}

void appendEscapes(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    char buffer[8];
    // The cast keeps the escape at two digits: where char is signed, 0x81 would otherwise be
    // widened to a negative int and print as ffffff81.
    std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<uint8_t>(c));
    out += buffer;
  }
}

std::string describeByte(uint8_t byte) {
  char buffer[16];
  if (byte >= 0x21 && byte < 0x7F) {
    std::snprintf(buffer, sizeof buffer, "'%c' (0x%02X)", byte, byte);
  } else {
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  }
  return buffer;
}

}  // namespace

std::optional<std::string> utf8ToSjis(std::string_view utf8) { return codec().fromUtf8(utf8); }

std::optional<std::string> sjisCharToUtf8(std::string_view character) {
  bool invalid = false;
  std::string utf8 = codec().toUtf8(character, [&](std::string&, uint8_t) { invalid = true; });
  if (invalid || utf8.empty()) return std::nullopt;
  auto back = codec().fromUtf8(utf8);
  // Several byte sequences can share one Unicode character, so the conversion counts only when it
  // leads back to the same bytes.
  if (!back || *back != character) return std::nullopt;
  return utf8;
}

std::optional<std::string> decodeQuoted(std::string_view literal, std::string& error) {
  std::string out;
  std::string pending;  // non-ASCII UTF-8 waiting for conversion
  auto flush = [&]() {
    if (pending.empty()) return true;
    auto converted = utf8ToSjis(pending);
    if (!converted) {
      error = "\"" + pending + "\" has no Shift-JIS form";
      return false;
    }
    out += *converted;
    pending.clear();
    return true;
  };
  for (size_t i = 0; i < literal.size(); ++i) {
    const auto c = static_cast<uint8_t>(literal[i]);
    if (c >= 0x80) {
      // Every byte of a multi-byte UTF-8 character is 0x80 or above, so a run is collected whole
      // and converted only at the next ASCII byte or at the end.
      pending += static_cast<char>(c);
      continue;
    }
    if (!flush()) return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (i + 1 >= literal.size()) {
      error = "a '\\' ends the literal";
      return std::nullopt;
    }
    const char escape = literal[++i];
    if (escape == '\\' || escape == '"') {
      out += escape;
    } else if (escape == 'x') {
      const int high = i + 1 < literal.size() ? hexValue(literal[i + 1]) : -1;
      const int low = i + 2 < literal.size() ? hexValue(literal[i + 2]) : -1;
      if (high < 0 || low < 0) {
        error = "\\x needs two hexadecimal digits";
        return std::nullopt;
      }
      // Goes straight to the output, past the conversion, so \x81 stays the byte 0x81.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      error = std::string("unknown escape \\") + escape;
      return std::nullopt;
    }
  }
  if (!flush()) return std::nullopt;
  return out;
}

bool checkMessageText(std::string_view text, std::string& error) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == 0x20 || (c >= 0xA0 && c <= 0xDF)) {
      ++i;
    } else if (c >= 0x80) {
      if (i + 1 >= text.size()) {
        error = "the text ends inside a two-byte character";
        return false;
      }
      i += 2;
    } else {
      error = describeByte(c) + " cannot be message text: the reader takes it as a command";
      return false;
    }
  }
  return true;
}

bool checkStringArgument(std::string_view text, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == ':') {
      error = "a ':' inside a string argument would end it early";
      return false;
    }
    // Stepping over the second byte unseen lets a ':' there pass; a final byte such as 0x83 moves
    // i to size + 1, which the check below detects.
    i += c >= 0x80 ? 2 : 1;
  }
  if (i > text.size()) {
    error = "the last character of the string pairs with its closing ':' (every byte from 0x80 up starts a pair)";
    return false;
  }
  return true;
}

std::string quoteSjis(std::string_view bytes, SjisPairing pairing) {
  std::string out = "\"";
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (!isPaired(c, pairing)) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else if (c >= 0x80) {
        auto utf8 = sjisCharToUtf8(bytes.substr(i, 1));
        if (utf8) out += *utf8;
        else appendEscapes(out, bytes.substr(i, 1));
      } else {
        appendEscapes(out, bytes.substr(i, 1));
      }
      ++i;
      continue;
    }
    // Taking both bytes at once keeps a second byte such as 0x5C from being read as a backslash:
    // 0x83 0x5C is one character.
    const size_t length = i + 1 < bytes.size() ? 2 : 1;
    const auto character = bytes.substr(i, length);
    auto utf8 = length == 2 ? sjisCharToUtf8(character) : std::nullopt;
    // A pair that converts to ASCII would read back as single bytes.
    if (utf8 && !utf8->empty() && static_cast<uint8_t>((*utf8)[0]) >= 0x80) out += *utf8;
    else appendEscapes(out, character);
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace vantor::testkit
