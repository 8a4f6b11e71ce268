/*
 * Turns scenario source text into the bytes of numbered pages, one line at a time. A line loses
 * its comment, may define a label, and then runs a directive or a command; a command's operands
 * are written by following a signature, a string with one letter per operand, that the command
 * table or a helper supplies. A label used as an address leaves four zero bytes and a fixup, and
 * these are patched after the last line, so labels may be used before they are defined. Errors are
 * collected while assembly goes on, and pages are handed out when there are none.
 */
#include "testkit/scenario_assembler.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "core/command_set.h"
#include "script/operand_shapes.h"
#include "testkit/scenario_expression.h"
#include "testkit/scenario_text.h"

namespace vantor::testkit {
namespace {

constexpr uint32_t kDefaultStart = 8;  // the first byte after the header
// Bytes 0 to 3 come from 'header', bytes 4 to 7 hold the start position, low byte first.
constexpr size_t kHeaderSize = 8;
constexpr int kLargestPage = 8191;
constexpr uint8_t kEnd = 0x7F;

// The result is a view into the caller's text. The cast to unsigned char matters because isspace
// is undefined for negative char values.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Skips a quoted literal starting at text[i] (a '"' or '\''); returns the
// index after its closing quote, or npos when it is not closed.
size_t skipQuoted(std::string_view text, size_t i) {
  const char quote = text[i];
  for (++i; i < text.size(); ++i) {
    // A backslash hides the character after it, so \" does not close the literal. When the
    // backslash is the last character, i runs past the end and the literal counts as not closed.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// A ';' inside quotes is text, not a comment. With an unclosed quote the whole line is kept, so
// that the code that reads the operands meets the broken literal and can report it.
std::string_view stripComment(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ';') return text.substr(0, i);
    if (text[i] == '"' || text[i] == '\'') {
      i = skipQuoted(text, i);
      if (i == std::string_view::npos) return text;
    } else {
      ++i;
    }
  }
  return text;
}

// A digit may not come first, which is how address and startDirective tell a label from a number.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

bool isIdentifier(std::string_view text) {
  if (text.empty() || !isIdentifierStart(text.front())) return false;
  for (char c : text) {
    if (!isIdentifierChar(c)) return false;
  }
  return true;
}

// Splits at the commas that are not inside quotes or brackets.
bool splitOperands(std::string_view text, std::vector<std::string_view>& out, std::string& error) {
  out.clear();
  text = trim(text);
  if (text.empty()) return true;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = skipQuoted(text, i);
      if (i == std::string_view::npos) {
        error = c == '"' ? "unterminated string" : "unterminated character constant";
        return false;
      }
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    // In 'v1, (2, 3)' the first comma has depth 0 and splits; the second has depth 1 and stays,
    // giving 'v1' and '(2, 3)'.
    if (c == ',' && depth <= 0) {
      out.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  out.push_back(trim(text.substr(start)));
  // A comma at the start or end, or two in a row, leaves an empty piece and is an error. Blank
  // text has already returned above as zero operands, which is valid.
  for (auto operand : out) {
    if (operand.empty()) {
      error = "empty operand";
      return false;
    }
  }
  return true;
}

std::optional<uint8_t> parseHexByte(std::string_view token) {
  // The prefix comes off when something follows it, so a bare '0x' stays whole and fails at the
  // 'x'.
  if (token.size() > 2 && (token.substr(0, 2) == "0x" || token.substr(0, 2) == "0X")) token.remove_prefix(2);
  if (token.empty() || token.size() > 2) return std::nullopt;
  unsigned value = 0;
  for (char c : token) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // '7f' gives 7 first, then 7 * 16 + 15 = 127. Two digits at most keep the value within a byte.
    value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return static_cast<uint8_t>(value);
}

// Commas count as blanks and runs of them give no empty tokens, so '41, 7f' and '41 7f' are the
// same. Quotes mean nothing here, so this suits page numbers and hexadecimal bytes but not text.
std::vector<std::string_view> splitBlanks(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',')) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string describeByte(uint8_t byte) {
  char buffer[16];
  // A space is shown as a number alone, since it would be hard to see between quotes.
  if (byte >= 0x21 && byte < 0x7F) {
    std::snprintf(buffer, sizeof buffer, "'%c' (0x%02X)", byte, byte);
  } else {
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  }
  return buffer;
}

// Four zero bytes in a page that wait for the value of a label.
struct Fixup {
  int page;
  // Index into the bytes of `page`, header included.
  size_t offset;
  // The page whose labels are searched. It differs from `page` when '~ call' names an address in
  // another page.
  int targetPage;
  std::string label;
  // Kept because resolve runs when the current line is already the last one.
  int line;
};

struct PageState {
  // The page as it will be returned, with the header in front unless the page is raw, so label
  // values are plain indexes into it.
  std::vector<uint8_t> bytes;
  bool raw = false;
  std::map<std::string, uint32_t> labels;
  bool hasHeader = false;
  bool hasStart = false;
  // When not empty, it takes the place of startValue and is looked up in resolve.
  std::string startLabel;
  uint32_t startValue = kDefaultStart;
  int startLine = 0;
};

// Holds the state for one source text. Nothing clears the pages, fixups or errors between runs, so
// each source needs a new object.
class Assembler {
 public:
  explicit Assembler(std::string_view fileName) : fileName_(fileName) {}

  AssemblyResult run(std::string_view source) {
    int lineNumber = 0;
    size_t position = 0;
    // With '<=' the text after the last newline is handled even when it is empty, and empty source
    // counts as one blank line. The step to end + 1 then passes the size and ends the loop.
    while (position <= source.size()) {
      size_t end = source.find('\n', position);
      if (end == std::string_view::npos) end = source.size();
      ++lineNumber;
      line_ = lineNumber;
      std::string_view text = source.substr(position, end - position);
      // Files with CRLF line ends leave a '\r' here.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      handleLine(text);
      position = end + 1;
    }
    // Must come before the errors are taken, because it can add undefined labels to them.
    resolve();
    AssemblyResult result;
    result.errors = std::move(errors_);
    if (result.ok()) {
      for (auto& [number, page] : pages_) result.pages[number] = std::move(page.bytes);
    }
    return result;
  }

 private:
  // Lines count from 1, so 0 is free to mean the line being handled.
  void error(std::string message, int line = 0) { errors_.push_back({fileName_, line ? line : line_, std::move(message)}); }

  void put(uint8_t byte) { page_->bytes.push_back(byte); }
  // Low byte first: 0x1234 is stored as 34 12. Bits above 16 are dropped, so callers check the
  // range beforehand.
  void putWord(uint32_t value) {
    put(static_cast<uint8_t>(value));
    put(static_cast<uint8_t>(value >> 8));
  }
  // Low word first: 0x00012345 is stored as 45 23 01 00.
  void putLong(uint32_t value) {
    putWord(value & 0xFFFF);
    putWord(value >> 16);
  }

  void handleLine(std::string_view text) {
    text = trim(stripComment(text));
    if (text.empty()) return;
    // A label: an identifier directly followed by ':'.
    size_t i = 0;
    while (i < text.size() && isIdentifierChar(text[i])) ++i;
    // The scan above also accepts a leading digit, hence the separate test of the first character.
    // What follows the colon is handled as a line of its own, so a label and a command can share a
    // line.
    if (i > 0 && i < text.size() && text[i] == ':' && isIdentifierStart(text[0])) {
      defineLabel(text.substr(0, i));
      text = trim(text.substr(i + 1));
      if (text.empty()) return;
    }
    size_t split = 0;
    while (split < text.size() && !std::isspace(static_cast<unsigned char>(text[split]))) ++split;
    const std::string_view word = text.substr(0, split);
    const std::string_view rest = trim(text.substr(split));
    if (word == "page") return pageDirective(rest);
    // After a bad 'page' line the error is already reported, so the lines up to the next good one
    // are dropped without a message for each.
    if (!page_) {
      if (!discarding_) error("'" + std::string(word) + "' outside a page: begin the page with 'page N'");
      return;
    }
    if (word == "header") return headerDirective(rest);
    if (word == "start") return startDirective(rest);
    if (word == "bytes") return bytesDirective(rest);
    if (word == "text") return textDirective(rest);
    command(word, rest);
  }

  void defineLabel(std::string_view name) {
    if (!page_) {
      if (!discarding_) error("label '" + std::string(name) + "' outside a page");
      return;
    }
    // The value is the index of the next byte to be written: right after 'page 5' it is 8, in a
    // raw page 0. For a repeated name emplace keeps the first value.
    if (!page_->labels.emplace(std::string(name), static_cast<uint32_t>(page_->bytes.size())).second) {
      error("label '" + std::string(name) + "' is defined twice in page " + std::to_string(pageNumber_));
    }
  }

  void pageDirective(std::string_view rest) {
    // The current page is closed before anything is checked. If a check below fails, the lines
    // that follow are dropped instead of landing in the previous page.
    page_ = nullptr;
    discarding_ = true;
    auto tokens = splitBlanks(rest);
    bool raw = false;
    if (tokens.size() == 2 && tokens[1] == "raw") {
      raw = true;
      tokens.pop_back();
    }
    if (tokens.size() != 1) return error("usage: page N [raw]");
    std::unique_ptr<Expression> value;
    std::string message;
    // The number must be a constant, since pages are keyed by it while the source is still being
    // read.
    if (!parseExpression(tokens[0], value, message) || value->kind != Expression::Kind::Constant) {
      return error("bad page number '" + std::string(tokens[0]) + "'");
    }
    if (value->value < 1 || value->value > kLargestPage) return error("page numbers are 1 to 8191");
    const int number = static_cast<int>(value->value);
    auto [it, inserted] = pages_.try_emplace(number);
    if (!inserted) return error("page " + std::to_string(number) + " is defined twice");
    // The pointer stays valid as further pages are added, because std::map does not move its
    // elements.
    page_ = &it->second;
    pageNumber_ = number;
    discarding_ = false;
    page_->raw = raw;
    // The header's room is taken at once, so label values count from the page's first byte and
    // need no shift later.
    if (!raw) page_->bytes.assign(kHeaderSize, 0);
  }

  void headerDirective(std::string_view rest) {
    if (page_->raw) return error("a raw page has no header");
    if (page_->hasHeader) return error("the header is given twice");
    const auto tokens = splitBlanks(rest);
    if (tokens.size() != 4) return error("the header is 4 bytes in hexadecimal, e.g. 'header 00 00 00 00'");
    for (size_t i = 0; i < 4; ++i) {
      const auto byte = parseHexByte(tokens[i]);
      if (!byte) return error("bad header byte '" + std::string(tokens[i]) + "'");
      // Overwrites the room set aside by pageDirective, so 'header' may also stand after commands
      // without moving them.
      page_->bytes[i] = *byte;
    }
    page_->hasHeader = true;
  }

  void startDirective(std::string_view rest) {
    if (page_->raw) return error("a raw page has no start position");
    if (page_->hasStart) return error("the start position is given twice");
    if (rest.empty()) return error("usage: start LABEL");
    // Set before the value is read, so a second 'start' is a repeat even if the first was bad.
    page_->hasStart = true;
    page_->startLine = line_;
    if (isIdentifier(rest)) {
      // The lookup waits for resolve, since the label may stand further down the page.
      page_->startLabel = std::string(rest);
      return;
    }
    auto value = parseNumber(rest, 0xFFFFFFFFu, "start position");
    if (value) page_->startValue = *value;
  }

  void bytesDirective(std::string_view rest) {
    const auto tokens = splitBlanks(rest);
    if (tokens.empty()) return error("'bytes' needs at least one byte");
    // Bytes are gathered apart from the page, so a bad token adds none of its line.
    std::vector<uint8_t> values;
    for (auto token : tokens) {
      const auto byte = parseHexByte(token);
      if (!byte) return error("bad byte '" + std::string(token) + "' (bytes are hexadecimal, e.g. 41 7f)");
      values.push_back(*byte);
    }
    page_->bytes.insert(page_->bytes.end(), values.begin(), values.end());
  }

  std::optional<std::string> quoted(std::string_view operand) {
    // The literal must fill the whole operand. For '"ab" x' skipQuoted returns 4 while the size is
    // 6, so the text after the closing quote is refused.
    if (operand.size() < 2 || operand.front() != '"' || skipQuoted(operand, 0) != operand.size()) {
      error("expected a string in double quotes, got '" + std::string(operand) + "'");
      return std::nullopt;
    }
    std::string message;
    auto bytes = decodeQuoted(operand.substr(1, operand.size() - 2), message);
    if (!bytes) error(message);
    return bytes;
  }

  void textDirective(std::string_view rest) {
    auto bytes = quoted(rest);
    if (!bytes) return;
    std::string message;
    if (!checkMessageText(*bytes, message)) return error(message);
    // No end mark is added here, unlike the ':' that closes an 's' operand.
    page_->bytes.insert(page_->bytes.end(), bytes->begin(), bytes->end());
  }

  // Reports its own error, so callers just stop on nullopt. The text may be an expression as long
  // as it parses to a constant; `largest` is itself allowed.
  std::optional<uint32_t> parseNumber(std::string_view text, uint32_t largest, std::string_view what) {
    std::unique_ptr<Expression> value;
    std::string message;
    if (!parseExpression(text, value, message) || value->kind != Expression::Kind::Constant) {
      error("the " + std::string(what) + " must be a number, got '" + std::string(text) + "'");
      return std::nullopt;
    }
    if (value->value > largest) {
      error("the " + std::string(what) + " " + std::to_string(value->value) + " is above " + std::to_string(largest));
      return std::nullopt;
    }
    return value->value;
  }

  void command(std::string_view mnemonic, std::string_view rest) {
    // The word is never empty: handleLine returns on blank text, and trimming leaves a non-blank
    // first character.
    const char letter = mnemonic[0];
    if (script::slotForCommandByte(static_cast<uint8_t>(letter)) < 0 || mnemonic.size() > 2) {
      return error("unknown command or directive '" + std::string(mnemonic) + "'");
    }
    std::vector<std::string_view> operands;
    std::string message;
    if (!splitOperands(rest, operands, message)) return error(message);
    // -1 means the command has no sub-command; 0 is a valid one.
    int sub = -1;
    if (script::takesSubcommand(letter)) {
      if (mnemonic.size() == 2) {
        // The sub-command is either the second character, as in 'SV', or a number given as the
        // first operand, as in 'S 0x02'. The number is removed from the operands so that the
        // signature matches what is left.
        sub = static_cast<uint8_t>(mnemonic[1]);
      } else {
        if (operands.empty()) return error("'" + std::string(1, letter) + "' needs a sub-command, e.g. " + letter + "S or " + letter + " 0x02");
        auto value = parseNumber(operands.front(), 0xFF, "sub-command byte");
        if (!value) return;
        sub = static_cast<int>(*value);
        operands.erase(operands.begin());
      }
    } else if (mnemonic.size() == 2) {
      return error("'" + std::string(1, letter) + "' takes no sub-command");
    }
    const script::CommandForm* form = core::findCommandForm(letter, sub);
    if (!form) {
      std::string name(1, letter);
      if (sub >= 0) name += describeByte(static_cast<uint8_t>(sub));
      return error("the command table has no form for " + name + "; write it with 'bytes'");
    }
    // A command that fails halfway has already written bytes and perhaps fixups. Both are cut back
    // to these marks, as a fixup left behind would point at bytes that are gone or belong to a
    // later command.
    const size_t mark = page_->bytes.size();
    const size_t fixupMark = fixups_.size();
    put(static_cast<uint8_t>(letter));
    if (sub >= 0) put(static_cast<uint8_t>(sub));
    bool ok;
    // A '*' form has no fixed signature, so a method picks one from the operands. '~' gets the raw
    // text because its first word ends at a blank, not at a comma.
    if (form->operands == "*") {
      ok = letter == '<'                ? loopHead(operands)
           : letter == '~'              ? pageCall(rest)
           : letter == '$'              ? menuItem(operands)
           : letter == 'S' && sub == 'V' ? volumeForm(operands)
           : letter == 'S' && sub == 'X' ? lineFade(operands)
                                        : unknownOwnForm(letter);
    } else if (form->operands == "k") {
      ok = selectedOperands(letter, sub, operands);
    } else {
      ok = operandsBySignature(form->operands, operands);
    }
    if (!ok) {
      page_->bytes.resize(mark);
      fixups_.resize(fixupMark);
    }
  }

  // '$ LABEL' opens a menu item at an address; a bare '$' closes it.
  bool menuItem(const std::vector<std::string_view>& operands) {
    if (operands.size() > 1) {
      error("'$' is '$ LABEL' (open an item) or '$' (close it)");
      return false;
    }
    // The signature depends on whether there is a label, so it matches the operand count in both
    // uses.
    return operandsBySignature(script::menuItemOperands(!operands.empty()), operands);
  }

  // 'SV e[, more]': the value of e (a number here) picks what follows.
  bool volumeForm(const std::vector<std::string_view>& operands) {
    if (operands.empty()) {
      error("usage: SV n[, operand]");
      return false;
    }
    auto value = parseNumber(operands[0], 0xFFFF, "'SV' selector");
    if (!value) return false;
    // The selector is read twice: above for its value, which picks the rest of the signature, and
    // again as the leading 'e', which writes it as an expression.
    std::string shape = "e";
    shape += script::volumeOperands(static_cast<uint16_t>(*value));
    return operandsBySignature(shape, operands);
  }

  // 'SX line, sub[, operands]': the sub-command picks what follows.
  bool lineFade(const std::vector<std::string_view>& operands) {
    if (operands.size() < 2) {
      error("usage: SX line, sub[, operands]");
      return false;
    }
    auto sub = parseNumber(operands[1], 0xFF, "'SX' sub-command");
    if (!sub) return false;
    // The two 'b' letters write the line and the sub-command; the letters added next cover the
    // operands that follow them.
    std::string shape = "bb";
    shape += script::lineFadeOperands(static_cast<uint8_t>(*sub));
    return operandsBySignature(shape, operands);
  }

  // Reached when the table marks a letter with '*' and command has no method for it. A new form of
  // that sort needs a method and a branch there.
  bool unknownOwnForm(char letter) {
    error(std::string("the form of '") + letter + "' has a reader of its own that the assembler does not know");
    return false;
  }

  // A "k" form: the first operand is the selector byte, which picks the row
  // whose signature the other operands follow.
  bool selectedOperands(char letter, int sub, std::vector<std::string_view> operands) {
    if (operands.empty()) {
      error("'" + std::string(1, letter) + "' needs its selector byte as the first operand");
      return false;
    }
    auto selector = parseNumber(operands.front(), 0xFF, "selector byte");
    if (!selector) return false;
    const script::CommandForm* row = core::findCommandForm(letter, sub, static_cast<int>(*selector));
    if (!row) {
      error("the command table has no form for selector " + std::to_string(*selector) + "; write it with 'bytes'");
      return false;
    }
    // The selector follows the command bytes and comes before the operands of its row. It is then
    // removed, as the row's signature does not count it.
    put(static_cast<uint8_t>(*selector));
    operands.erase(operands.begin());
    return operandsBySignature(row->operands, operands);
  }

  // Each letter takes the operand at the same position, so 'bb' needs exactly two and writes two
  // bytes. It stops at the first bad operand, and command removes what was written until then.
  bool operandsBySignature(std::string_view signature, const std::vector<std::string_view>& operands) {
    if (operands.size() != signature.size()) {
      error("expected " + std::to_string(signature.size()) + " operand" + (signature.size() == 1 ? "" : "s") +
            " (" + std::string(signature) + "), got " + std::to_string(operands.size()));
      return false;
    }
    for (size_t i = 0; i < signature.size(); ++i) {
      if (!operand(signature[i], operands[i], pageNumber_)) return false;
    }
    return true;
  }

  // Writes one operand in the form its letter asks for, or reports an error and returns false.
  // `addressPage` matters to 'a' alone: it is the page in which a label is looked up.
  bool operand(char kind, std::string_view text, int addressPage) {
    std::string message;
    switch (kind) {
      case 'b': {
        auto value = parseNumber(text, 0xFF, "byte");
        if (value) put(static_cast<uint8_t>(*value));
        return value.has_value();
      }
      case 'w': {
        auto value = parseNumber(text, 0xFFFF, "word");
        if (value) putWord(*value);
        return value.has_value();
      }
      case 'a':
        return address(text, addressPage);
      case 'e': {
        std::unique_ptr<Expression> expression;
        // The encoder appends straight to the page and may fail after the parse has succeeded;
        // both failures use the same message.
        if (!parseExpression(text, expression, message) || !encodeExpression(*expression, page_->bytes, message)) {
          error(message);
          return false;
        }
        return true;
      }
      case 'v':
      case 'V':
      case 'u':
      case 'U': {
        VariableReference reference;
        // Lower and upper case differ in the end byte written below; 'v' against 'u' differ in
        // this flag to the encoder.
        const bool resolved = kind == 'v' || kind == 'V';
        if (!parseVariableReference(text, reference, message) ||
            !encodeVariableReference(reference, resolved, page_->bytes, message)) {
          error(message);
          return false;
        }
        if (kind == 'V' || kind == 'U') put(kEnd);
        return true;
      }
      case 's': {
        auto bytes = quoted(text);
        if (!bytes) return false;
        if (!checkStringArgument(*bytes, message)) {
          error(message);
          return false;
        }
        page_->bytes.insert(page_->bytes.end(), bytes->begin(), bytes->end());
        // The string is stored without a length, and the colon marks its end.
        put(':');
        return true;
      }
      default:
        error(std::string("the command table uses an operand letter '") + kind + "' that the assembler does not know");
        return false;
    }
  }

  bool address(std::string_view text, int targetPage) {
    if (isIdentifier(text)) {
      // The offset is taken before the four zero bytes go in. In a page of 20 bytes they fill 20
      // to 23 and the next byte is 24, so labels further down already have their final values.
      fixups_.push_back({pageNumber_, page_->bytes.size(), targetPage, std::string(text), line_});
      putLong(0);
      return true;
    }
    auto value = parseNumber(text, 0xFFFFFFFFu, "address");
    if (value) putLong(*value);
    return value.has_value();
  }

  // '<' kind, [b1, b2,] exit, variable, limit, direction, step
  bool loopHead(const std::vector<std::string_view>& operands) {
    if (operands.empty()) {
      error("usage: < kind, [b1, b2,] exit_label, vN, limit, direction, step");
      return false;
    }
    auto kind = parseNumber(operands[0], 0xFF, "loop kind");
    if (!kind) return false;
    // Written before the other operands are checked; if they fail, command takes it back.
    put(static_cast<uint8_t>(*kind));
    std::vector<std::string_view> rest(operands.begin() + 1, operands.end());
    std::string_view shape = script::loopOperands(static_cast<uint8_t>(*kind));
    // For '0, exit, v1, 10, 1, 1' five operands follow the kind. Against a signature of seven
    // letters that is two short, so two zeros are written and the first two letters dropped,
    // leaving five for five.
    if (*kind == script::kLoopKindWithPadding && rest.size() == shape.size() - 2) {
      // The two bytes of a kind-0 loop head may be left out: they are 0.
      put(0);
      put(0);
      shape.remove_prefix(2);
    }
    // Checked here although operandsBySignature counts as well, to give a message that names the
    // operands.
    if (rest.size() != shape.size()) {
      error(*kind == script::kLoopKindWithPadding
                ? "a kind-0 loop head takes: 0, [b1, b2,] exit_label, vN, limit, direction, step"
                : "a loop head takes: kind, exit_label, vN, limit, direction, step");
      return false;
    }
    return operandsBySignature(shape, rest);
  }

  // '~ call PAGE, LABEL' | '~ return EXPR' | '~ fetch vN'
  bool pageCall(std::string_view rest) {
    // The action is cut off at the first blank, and the rest is then split at commas like the
    // operands of other commands.
    size_t split = 0;
    while (split < rest.size() && !std::isspace(static_cast<unsigned char>(rest[split]))) ++split;
    const std::string_view action = rest.substr(0, split);
    std::vector<std::string_view> operands;
    std::string message;
    if (!splitOperands(rest.substr(split), operands, message)) {
      error(message);
      return false;
    }
    if (action == "call") {
      if (operands.size() != 2) {
        error("usage: ~ call PAGE, LABEL");
        return false;
      }
      auto page = parseNumber(operands[0], 0xFFFE, "called page");
      if (!page) return false;
      // The word after '~' holds either a page number or a mark for another form, so a number that
      // reads as another form, such as 0, cannot be called.
      if (script::pageCallForm(static_cast<uint16_t>(*page)) != script::PageCallForm::Call) {
        error("page 0 cannot be called (the word 0 is '~ return')");
        return false;
      }
      // A label as address needs the called page in the same source, though it may come later; a
      // number as address does not.
      putWord(*page);
      // The address lies in the called page.
      return operand(script::pageCallOperands(script::PageCallForm::Call)[0], operands[1], static_cast<int>(*page));
    }
    if (action == "return") {
      if (operands.size() != 1) {
        error("usage: ~ return EXPR");
        return false;
      }
      // This word takes the place of the page number, and the expression follows it.
      putWord(script::kPageReturnWord);
      return operandsBySignature(script::pageCallOperands(script::PageCallForm::Return), operands);
    }
    if (action == "fetch") {
      if (operands.size() != 1) {
        error("usage: ~ fetch vN");
        return false;
      }
      putWord(script::kPageFetchWord);
      return operandsBySignature(script::pageCallOperands(script::PageCallForm::Fetch), operands);
    }
    error("'~' is '~ call PAGE, LABEL', '~ return EXPR' or '~ fetch vN'");
    return false;
  }

  // Uses find rather than operator[], which would create an empty page for a wrong number. A
  // missing page and a missing label both give nullopt.
  std::optional<uint32_t> lookUp(int page, const std::string& label) {
    auto it = pages_.find(page);
    if (it == pages_.end()) return std::nullopt;
    auto found = it->second.labels.find(label);
    if (found == it->second.labels.end()) return std::nullopt;
    return found->second;
  }

  // Runs once, after the last line, when label values are final. An undefined label is reported
  // and skipped, so one run lists them all.
  void resolve() {
    for (const auto& fixup : fixups_) {
      auto value = lookUp(fixup.targetPage, fixup.label);
      if (!value) {
        error("label '" + fixup.label + "' is not defined in page " + std::to_string(fixup.targetPage), fixup.line);
        continue;
      }
      auto& bytes = pages_[fixup.page].bytes;
      // Low byte first, as in putLong: 300 is 0x12C and becomes 2C 01 00 00.
      for (int i = 0; i < 4; ++i) bytes[fixup.offset + i] = static_cast<uint8_t>(*value >> (8 * i));
    }
    for (auto& [number, page] : pages_) {
      // In a raw page bytes 4 to 7 are content, or may not exist, so nothing is stored there.
      if (page.raw) continue;
      uint32_t start = page.startValue;
      if (!page.startLabel.empty()) {
        auto value = lookUp(number, page.startLabel);
        if (!value) {
          error("start label '" + page.startLabel + "' is not defined in page " + std::to_string(number), page.startLine);
          continue;
        }
        start = *value;
      }
      // Fills the second half of the header. Without a 'start' line the value 8 is stored as 08 00
      // 00 00, the first byte after the header.
      for (int i = 0; i < 4; ++i) page.bytes[4 + i] = static_cast<uint8_t>(start >> (8 * i));
    }
  }

  std::string fileName_;
  int line_ = 0;
  std::map<int, PageState> pages_;
  // Points into pages_. It is null before the first page and after a bad 'page' line, so
  // handleLine and defineLabel test it before use.
  PageState* page_ = nullptr;
  int pageNumber_ = 0;
  // True from a bad 'page' line to the next good one; it tells that case from text before the
  // first page, which does get errors.
  bool discarding_ = false;
  std::vector<Fixup> fixups_;
  std::vector<AssemblyError> errors_;
};

}  // namespace

std::string describe(const AssemblyError& error) {
  return error.file + ":" + std::to_string(error.line) + ": " + error.message;
}

AssemblyResult assembleScenario(std::string_view source, std::string_view fileName) {
  return Assembler(fileName).run(source);
}

ScenarioPages assembleOrThrow(std::string_view source, std::string_view fileName) {
  auto result = assembleScenario(source, fileName);
  if (!result.ok()) {
    std::string text;
    // Puts the whole list into one exception, a line for each error, so a caller sees more than
    // the first.
    for (const auto& error : result.errors) text += describe(error) + "\n";
    throw std::runtime_error(text);
  }
  // The move is needed because a member of a local object would otherwise be copied on return.
  return std::move(result.pages);
}

}  // namespace vantor::testkit
