/*
 * Reads and writes PO catalogues, and converts between raw bytes and PO escapes. readPo feeds the
 * text line by line to a PoReader, which gathers one entry at a time and files it when a blank
 * line, a following entry or the end of the text closes it. writePo goes the other way and puts a
 * blank line before each entry. Both leave strings in escaped form, so callers run escapePo before
 * storing raw text and unescapePo after taking it out.
 */
#include "tools/po_file.h"

#include <algorithm>
#include <cstdio>

namespace vantor::tools {
namespace {

// Measured on the escaped text without keyword or quotes. It only decides whether the multi-line
// form is chosen; the cuts themselves fall after "\n" escapes, so a long text without one still
// takes a single line.
constexpr size_t kWrapColumn = 76;

// One keyword line, split after "\n" escapes so long texts stay readable.
void writeString(std::string& out, const char* keyword, const std::string& escaped) {
  out += keyword;
  const size_t newline = escaped.find("\\n");
  // A newline escape at the very end does not count: "a\n" is 3 characters with the escape at 1,
  // and 1 + 2 is not below 3, so it stays on one line. "a\nb" is 4 long and is split.
  const bool multiLine =
      escaped.size() > kWrapColumn || (newline != std::string::npos && newline + 2 < escaped.size());
  if (!multiLine) {
    out += " \"" + escaped + "\"\n";
    return;
  }
  out += " \"\"\n";
  size_t start = 0;
  while (start < escaped.size()) {
    size_t cut = escaped.find("\\n", start);
    // The 2 keeps the escape on the line it ends. Joining the pieces gives the same string back,
    // which is how PoReader treats continuation lines.
    cut = cut == std::string::npos ? escaped.size() : cut + 2;
    out += "\"" + escaped.substr(start, cut - start) + "\"\n";
    start = cut;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Carriage returns count as blanks because the reader splits at '\n' only, and files with CRLF
// endings leave one on each line.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The body of a quoted PO string: "…" with no unescaped quote inside.
bool quotedBody(std::string_view text, std::string& body) {
  text = trim(text);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  text = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Skips the escaped character, so \" inside the text is no end. A backslash with nothing
      // after it means the last quote was itself escaped, as in "abc\", and the string is
      // unclosed.
      if (++i >= text.size()) return false;
    } else if (text[i] == '"') {
      return false;
    }
  }
  body = std::string(text);
  return true;
}

// A state machine over lines. field_ names the string that continuation lines extend, started_
// tells that entry_ is being filled, broken_ that it will be dropped, and the seen flags which
// keywords it has had. finish() is the one place where an entry is stored and this state is reset.
class PoReader {
 public:
  PoReader(std::string_view text, std::vector<PoError>& errors) : text_(text), errors_(errors) {}

  PoFile read() {
    int number = 0;
    size_t at = 0;
    // The comparison includes the size, so a text ending in a newline yields one last empty line;
    // at then passes the size and the loop ends.
    while (at <= text_.size()) {
      size_t end = text_.find('\n', at);
      if (end == std::string_view::npos) end = text_.size();
      line(text_.substr(at, end - at), ++number);
      at = end + 1;
    }
    // Closes an entry that runs up to the end of the text with no blank line after it.
    finish();
    return std::move(file_);
  }

 private:
  enum class Field { None, Context, Id, Text };

  void error(int number, std::string message) { errors_.push_back({number, std::move(message)}); }

  void line(std::string_view raw, int number) {
    const std::string_view text = trim(raw);
    if (text.empty()) {
      finish();
      return;
    }
    if (text.rfind("#~", 0) == 0) return;
    if (text.front() == '#') {
      // Comments stand above the entry they describe, so one that follows a msgstr closes that
      // entry and belongs to the next.
      if (field_ == Field::Text) finish();
      if (!started_) begin(number);
      comment(text);
      return;
    }
    if (text.front() == '"') {
      std::string body;
      if (field_ == Field::None || !quotedBody(text, body)) {
        error(number, "a string that belongs to no keyword, or is not quoted properly");
        // One bad line costs the whole entry: finish() skips it while this is set, then clears it
        // so that reading can go on.
        broken_ = true;
        return;
      }
      target() += body;
      return;
    }
    const size_t blank = text.find_first_of(" \t");
    const std::string_view keyword = text.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view{} : text.substr(blank);
    Field next = Field::None;
    if (keyword == "msgctxt") next = Field::Context;
    else if (keyword == "msgid") next = Field::Id;
    else if (keyword == "msgstr" || keyword == "msgstr[0]") next = Field::Text;
    else if (keyword == "msgid_plural" || keyword.rfind("msgstr[", 0) == 0) {
      field_ = Field::None;  // plural forms: kept out, scenario texts have none
      return;
    }
    if (next == Field::None) {
      error(number, "unknown keyword '" + std::string(keyword) + "'");
      broken_ = true;
      return;
    }
    // Entries need no blank line between them, as a msgctxt or msgid after a msgstr starts a new
    // one. A msgid after a msgctxt does not, because field_ is then Context.
    if ((next == Field::Context || next == Field::Id) && field_ == Field::Text) finish();
    if (!started_) begin(number);
    std::string body;
    if (!quotedBody(rest, body)) {
      error(number, "'" + std::string(keyword) + "' needs a quoted string");
      broken_ = true;
      return;
    }
    // Must come before target(), which picks its string by field_. The keyword line assigns, while
    // continuation lines append.
    field_ = next;
    if (next == Field::Context) entry_.hasContext = true;
    (next == Field::Text ? seenText_ : next == Field::Id ? seenId_ : seenContext_) = true;
    target() = body;
  }

  void comment(std::string_view text) {
    auto content = [&](size_t from) { return std::string(trim(text.substr(std::min(from, text.size())))); };
    if (text.rfind("#.", 0) == 0) {
      entry_.extractedComments.push_back(content(2));
    } else if (text.rfind("#:", 0) == 0) {
      entry_.references.push_back(content(2));
    } else if (text.rfind("#,", 0) == 0) {
      std::string flags = content(2);
      size_t at = 0;
      // Splits at commas: "fuzzy, c-format" gives "fuzzy" and, once trimmed, "c-format". Empty
      // pieces are dropped.
      while (at < flags.size()) {
        size_t comma = flags.find(',', at);
        if (comma == std::string::npos) comma = flags.size();
        const std::string flag(trim(std::string_view(flags).substr(at, comma - at)));
        if (!flag.empty()) entry_.flags.push_back(flag);
        at = comma + 1;
      }
    }
  }

  // Any field other than Context or Id leads to the msgstr text, so callers rule out Field::None
  // first.
  std::string& target() {
    return field_ == Field::Context ? entry_.context : field_ == Field::Id ? entry_.id : entry_.text;
  }

  void begin(int number) {
    started_ = true;
    // A full reset is needed, since finish() may have moved the last entry out. The line kept is
    // that of the first comment or keyword, and finish() reports it for incomplete entries.
    entry_ = PoEntry{};
    entry_.line = number;
  }

  void finish() {
    if (started_ && !broken_) {
      if (!seenId_ || !seenText_) {
        // A block of comments with no keyword is dropped without an error.
        if (seenId_ || seenText_ || seenContext_) error(entry_.line, "an entry needs both msgid and msgstr");
      } else if (entry_.id.empty() && !entry_.hasContext) {
        file_.header = entry_.text;
      } else {
        file_.entries.push_back(std::move(entry_));
      }
    }
    started_ = broken_ = seenId_ = seenText_ = seenContext_ = false;
    field_ = Field::None;
  }

  std::string_view text_;
  std::vector<PoError>& errors_;
  PoFile file_;
  PoEntry entry_;
  Field field_ = Field::None;
  bool started_ = false;
  bool broken_ = false;
  bool seenId_ = false;
  bool seenText_ = false;
  bool seenContext_ = false;
};

}  // namespace

bool PoEntry::fuzzy() const { return std::find(flags.begin(), flags.end(), "fuzzy") != flags.end(); }

std::string escapePo(std::string_view raw) {
  std::string out;
  for (const char c : raw) {
    // The unsigned copy keeps UTF-8 bytes of 0x80 and above out of the control range; where char
    // is signed they would be negative and pass the test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Clears raw first. After a false return raw holds what was decoded before the bad escape.
bool unescapePo(std::string_view escaped, std::string& raw) {
  raw.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c != '\\') {
      raw += c;
      continue;
    }
    if (++i >= escaped.size()) return false;
    switch (escaped[i]) {
      case 'n': raw += '\n'; break;
      case 't': raw += '\t'; break;
      case 'r': raw += '\r'; break;
      case 'a': raw += '\a'; break;
      case 'b': raw += '\b'; break;
      case 'f': raw += '\f'; break;
      case 'v': raw += '\v'; break;
      case '\\': raw += '\\'; break;
      case '"': raw += '"'; break;
      case 'x': {
        int value = 0;
        int digits = 0;
        // Stopping at two digits matches the two that escapePo writes, so byte 01 followed by the
        // letter a, written as \x01a, comes back as those two bytes.
        while (digits < 2 && i + 1 < escaped.size() && hexValue(escaped[i + 1]) >= 0) {
          value = value * 16 + hexValue(escaped[++i]);
          ++digits;
        }
        if (digits == 0) return false;
        raw += static_cast<char>(value);
        break;
      }
      default: {
        if (escaped[i] < '0' || escaped[i] > '7') return false;
        int value = 0;
        int digits = 0;
        // Steps back so that the loop, which looks one character ahead, reads the first octal
        // digit too. \101 gives 65, the letter A, while \777 is 511 and is refused below.
        --i;
        while (digits < 3 && i + 1 < escaped.size() && escaped[i + 1] >= '0' && escaped[i + 1] <= '7') {
          value = value * 8 + (escaped[++i] - '0');
          ++digits;
        }
        if (value > 0xFF) return false;
        raw += static_cast<char>(value);
      }
    }
  }
  return true;
}

// Strings go out as they are, so they must already be escaped. The header comes first, under the
// empty msgid by which the reader knows it.
std::string writePo(const PoFile& file) {
  std::string out;
  out += "msgid \"\"\n";
  writeString(out, "msgstr", file.header);
  for (const PoEntry& entry : file.entries) {
    out += "\n";
    for (const std::string& comment : entry.extractedComments) out += "#. " + comment + "\n";
    for (const std::string& reference : entry.references) out += "#: " + reference + "\n";
    if (!entry.flags.empty()) {
      out += "#,";
      for (size_t i = 0; i < entry.flags.size(); ++i) out += (i == 0 ? " " : ", ") + entry.flags[i];
      out += "\n";
    }
    // Tests hasContext and not the string, because an empty msgctxt differs from none.
    if (entry.hasContext) writeString(out, "msgctxt", entry.context);
    writeString(out, "msgid", entry.id);
    writeString(out, "msgstr", entry.text);
  }
  return out;
}

// New errors are added after those already in the vector; it is not cleared.
PoFile readPo(std::string_view text, std::vector<PoError>& errors) { return PoReader(text, errors).read(); }

}  // namespace vantor::tools
