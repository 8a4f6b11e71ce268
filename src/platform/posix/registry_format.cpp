/*
 * Converts between the registry map and its text, in both directions. Writing walks the map and
 * sends each name and string through a character walk that decides what can stand as UTF-8 and
 * what must be escaped. Reading splits the text into lines, joins continued hex values, and hands
 * each logical line to a parser that remembers the current section; unescaped text is gathered in
 * a builder that turns it back into Shift-JIS. The two directions must stay mirror images: an
 * escape added to one needs its counterpart in the other.
 */
#include "platform/posix/registry_format.h"

#include <cstdio>

#include "platform/posix/case_match.h"
#include "platform/cp932_codec.h"

namespace vantor::platform {
namespace {

// Written first, but not demanded on reading: the parser skips this line wherever it stands, and a
// file without it still loads.
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";
constexpr char kHexDigits[] = "0123456789abcdef";

// Gives -1 for anything but a hex digit; callers test for that before they shift the result.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Always two digits, since the readers take exactly two: 0x0a gives "0a".
void appendHexByte(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

bool isControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Walks `sjis` a character at a time (a lead byte with the byte after it,
// or one byte). A character that turns into UTF-8 and back into the same
// bytes goes to `text` as UTF-8; any other goes to `raw` byte by byte.
template <typename Text, typename Raw>
void forEachCharacter(TextCodec& codec, std::string_view sjis, Text text, Raw raw) {
  for (size_t i = 0; i < sjis.size();) {
    const auto first = static_cast<uint8_t>(sjis[i]);
    // A lead byte at the very end has no partner and is walked as a single byte, which keeps
    // substr and the index within the string.
    const size_t length = isSjisLead(first) && i + 1 < sjis.size() ? 2 : 1;
    const std::string_view character = sjis.substr(i, length);
    i += length;
    if (length == 1 && first < 0x80) {  // ASCII is itself in both
      text(character);
      continue;
    }
    bool convertible = true;
    const std::string utf8 = codec.toUtf8(character, [&](std::string&, uint8_t) { convertible = false; });
    if (convertible) {
      const std::optional<std::string> back = codec.fromUtf8(utf8);
      // CP932 holds some characters twice: 0x81E0 and 0x8790 are both U+2252. At most one of such
      // a pair can come back unchanged, so the other has to be kept as raw bytes.
      if (back && *back == character) {
        text(utf8);
        continue;
      }
    }
    for (char c : character) raw(static_cast<uint8_t>(c));
  }
}

// A quoted name or string.
std::string quote(TextCodec& codec, const std::string& sjis) {
  std::string out = "\"";
  forEachCharacter(
      codec, sjis,
      [&](std::string_view utf8) {
        // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80
        // or above and never look like a quote, a backslash or a control.
        for (char c : utf8) {
          if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
          } else if (isControl(static_cast<uint8_t>(c))) {
            // A newline becomes \x0a, so a value never breaks its line and the line-based reader
            // can find it whole.
            out += "\\x";
            appendHexByte(out, static_cast<uint8_t>(c));
          } else {
            out += c;
          }
        }
      },
      [&](uint8_t byte) {
        out += "\\x";
        appendHexByte(out, byte);
      });
  return out + "\"";
}

// A key name in a section header.
std::string headerName(TextCodec& codec, const std::string& sjis) {
  std::string out;
  auto escaped = [&](uint8_t byte) {
    out += '%';
    appendHexByte(out, byte);
  };
  forEachCharacter(
      codec, sjis,
      [&](std::string_view utf8) {
        for (char c : utf8) {
          // "50%" is written as "50%25". A ']' in a name needs no escape, because the parser takes
          // the last character of the line as the closing bracket.
          if (c == '%' || isControl(static_cast<uint8_t>(c))) escaped(static_cast<uint8_t>(c));
          else out += c;
        }
      },
      escaped);
  return out;
}

// Turns text read from the file back into Shift-JIS: runs of UTF-8 go
// through the codec, `raw` bytes are taken as they are.
class SjisBuilder {
 public:
  explicit SjisBuilder(TextCodec& codec) : codec_(codec) {}
  // Bytes wait here until a raw byte or the end arrives, so that the codec sees multi-byte
  // characters whole.
  void text(char c) { pending_ += c; }
  bool raw(uint8_t byte) {
    // Waiting text comes before this byte, so it has to be converted first to keep the order.
    if (!flush()) return false;
    out_ += static_cast<char>(byte);
    return true;
  }
  // What was built; the builder is done with then.
  std::optional<std::string> finish() {
    if (!flush()) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool flush() {
    if (pending_.empty()) return true;
    auto sjis = codec_.fromUtf8(pending_);
    // Text the codec rejects fails the whole name or string, and the caller then drops that line.
    if (!sjis) return false;
    if (out_.empty()) out_ = std::move(*sjis);
    else out_ += *sjis;
    pending_.clear();
    return true;
  }
  TextCodec& codec_;
  std::string pending_;
  std::string out_;
};

// Parses a quoted string starting at line[pos] == '"'; leaves pos after
// the closing quote.
std::optional<std::string> unquote(TextCodec& codec, std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  SjisBuilder builder(codec);
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      // `pos` is already past the quote, so the caller can check what follows it.
      return builder.finish();
    }
    if (c != '\\') {
      builder.text(c);
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    const char escaped = line[pos];
    if (escaped == '\\' || escaped == '"') {
      builder.text(escaped);
    } else if (escaped == 'x' && pos + 2 < line.size() && hexValue(line[pos + 1]) >= 0 && hexValue(line[pos + 2]) >= 0) {
      // For \x8a the digits give 8 << 4 | 10 = 138, the byte 0x8a. It skips the codec, since it is
      // Shift-JIS already.
      if (!builder.raw(static_cast<uint8_t>(hexValue(line[pos + 1]) << 4 | hexValue(line[pos + 2])))) return std::nullopt;
      // Steps over the first digit and onto the second; the loop's own increment does the rest.
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  // The line ended without a closing quote.
  return std::nullopt;
}

// Undoes headerName. A '%' without two hex digits after it rejects the name rather than being
// taken literally.
std::optional<std::string> parseHeaderName(TextCodec& codec, std::string_view text) {
  SjisBuilder builder(codec);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      builder.text(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return std::nullopt;
    if (!builder.raw(static_cast<uint8_t>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2])))) return std::nullopt;
    i += 2;
  }
  return builder.finish();
}

std::optional<uint32_t> parseDword(std::string_view text) {
  // Eight hex digits fill 32 bits exactly, so the shifts below cannot lose any. Fewer are
  // accepted: "1f" gives 31.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Empty text gives an empty vector, which is a valid value. "7f, 00" gives the bytes 127 and 0; a
// comma at the end is accepted, a missing one between bytes is not.
std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos == text.size()) break;
    if (pos + 1 >= text.size() || hexValue(text[pos]) < 0 || hexValue(text[pos + 1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hexValue(text[pos]) << 4 | hexValue(text[pos + 1])));
    pos += 2;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size()) {
      if (text[pos] != ',') return std::nullopt;
      ++pos;
    }
  }
  return bytes;
}

// Dropping a '\r' at the end lets files with CRLF line ends parse like the others.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// One logical line: a section header, a value of the current key, or
// something skipped.
void parseLine(std::string_view line, TextCodec& codec, RegistryKeys& keys, RegistryKey*& current) {
  if (line.empty() || line[0] == ';' || line == kHeader) return;
  if (line.front() == '[') {
    // Cleared before the header is checked, so that values below a bad or foreign header are
    // skipped instead of landing in the key before it.
    current = nullptr;
    if (line.back() != ']') return;
    std::string_view inside = line.substr(1, line.size() - 2);
    // With `<=`, the bare root without a key name is turned down as well.
    if (inside.size() <= kRoot.size() || !equalsIgnoringAsciiCase(inside.substr(0, kRoot.size()), kRoot)) return;
    auto name = parseHeaderName(codec, inside.substr(kRoot.size()));
    if (!name) return;
    RegistryKey& key = keys[foldSjis(*name)];
    // A section that appears again adds to the same key, and the first spelling stays.
    if (key.name.empty()) key.name = *name;
    // Elements of a std::map keep their address when others are inserted, so this pointer stays
    // good as more keys arrive.
    current = &key;
    return;
  }
  if (!current || line.front() != '"') return;
  size_t pos = 0;
  auto name = unquote(codec, line, pos);
  if (!name || pos >= line.size() || line[pos] != '=') return;
  std::string_view data = trim(line.substr(pos + 1));
  std::optional<RegistryValueData> value;
  if (!data.empty() && data.front() == '"') {
    size_t dataPos = 0;
    auto text = unquote(codec, data, dataPos);
    // Anything left after the closing quote makes the value invalid.
    if (text && dataPos == data.size()) value = std::move(*text);
  } else if (data.substr(0, 6) == "dword:") {
    if (auto number = parseDword(data.substr(6))) value = *number;
  } else if (data.substr(0, 4) == "hex:") {
    if (auto bytes = parseHex(data.substr(4))) value = std::move(*bytes);
  }
  if (!value) return;
  std::string folded = foldSjis(*name);
  // When a name occurs twice in a section, the later line wins, spelling included.
  current->values[std::move(folded)] = RegistryValue{std::move(*name), std::move(*value)};
}

}  // namespace

std::string foldSjis(std::string_view sjis) {
  std::string out(sjis);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<uint8_t>(out[i]);
    // Skips the trail byte: in 0x83 0x41 the second byte equals 'A' but belongs to the character,
    // and folding it would make another one.
    if (isSjisLead(byte)) ++i;
    else if (byte >= 'A' && byte <= 'Z') out[i] = static_cast<char>(byte - 'A' + 'a');
  }
  return out;
}

RegistryKeys parseRegistry(std::string_view text, TextCodec& codec) {
  RegistryKeys keys;
  RegistryKey* current = nullptr;
  std::string joined;  // a hex value continued over lines ending in '\'
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    // A backslash continues only a hex value or a line already being joined: `"a"=hex:01,\`
    // followed by `02` is parsed as `"a"=hex:01,02`.
    if (!line.empty() && line.back() == '\\' && (!joined.empty() || line.find("=hex:") != std::string_view::npos)) {
      joined += line.substr(0, line.size() - 1);
      continue;
    }
    if (joined.empty()) {
      parseLine(line, codec, keys, current);
    } else {
      joined += line;
      parseLine(joined, codec, keys, current);
      joined.clear();
    }
  }
  // The text ended in the middle of a continued value; what was gathered is still parsed.
  if (!joined.empty()) parseLine(joined, codec, keys, current);
  return keys;
}

std::string formatRegistry(const RegistryKeys& keys, TextCodec& codec) {
  std::string out(kHeader);
  out += "\n";
  // Map order is by folded name, so equal maps give equal text. The stored spelling is what gets
  // written.
  for (const auto& [folded, key] : keys) {
    out += "\n[";
    out += kRoot;
    out += headerName(codec, key.name);
    out += "]\n";
    for (const auto& [foldedName, named] : key.values) {
      out += quote(codec, named.name);
      out += '=';
      if (const auto* number = std::get_if<uint32_t>(&named.data)) {
        char digits[16];
        // The number 1 gives "dword:00000001", 14 characters and a NUL, which fits the 16 bytes.
        std::snprintf(digits, sizeof digits, "dword:%08x", *number);
        out += digits;
      } else if (const auto* text = std::get_if<std::string>(&named.data)) {
        out += quote(codec, *text);
      } else {
        // An empty vector leaves just "hex:", which parseHex reads back as empty.
        out += "hex:";
        const auto& bytes = std::get<std::vector<uint8_t>>(named.data);
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i) out += ',';
          appendHexByte(out, bytes[i]);
        }
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace vantor::platform
