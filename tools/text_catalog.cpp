/*
 * Carries texts between a scenario listing and a PO catalogue. On the way out, collectTexts finds
 * the readable texts and catalogueOf gives each a key made from its page and offset. On the way
 * back, applyCatalogue finds the text by that key, compares the original wording, encodes the
 * translation and edits the listing. The two ways are tied by GameText, which holds a line index,
 * so the texts must come from the same listing that is edited, unchanged since. Pages named by
 * fixedPages take no translation that differs from the original.
 */
#include "tools/text_catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/utf8.h"
#include "testkit/scenario_text.h"

namespace vantor::tools {
namespace {

using testkit::ListingLine;

// Commands whose string argument the player reads: the string that 'X'
// prints, the game title, the prompt of the text input, the caption of the
// number input.
bool visibleString(const ListingLine& line) {
  if (line.letter == 'M') return line.sub == 'S' || line.sub == 'T' || line.sub == 'I';
  return line.letter == 'N' && line.sub == 'T';
}

// Without a blank, find gives npos and substr returns the whole text, which is right for a command
// with no operands.
std::string mnemonicOf(const ListingLine& line) {
  const size_t blank = line.text.find(' ');
  return line.text.substr(0, blank);
}

const char* kindComment(TextKind kind) {
  switch (kind) {
    case TextKind::Message: return "message";
    case TextKind::MenuItem: return "menu item";
    case TextKind::String: return "string";
  }
  return "";
}

// The body of an assembly literal is also a PO string: both escape \" and
// \\ and write other bytes without a clean character as \xNN.
std::string literalBody(const std::string& sjis, testkit::SjisPairing pairing) {
  const std::string quoted = testkit::quoteSjis(sjis, pairing);
  // Takes off the opening and closing quote. The result is the msgid, and applyCatalogue builds it
  // again for comparison, so any change here makes existing catalogues stop matching.
  return quoted.substr(1, quoted.size() - 2);
}

testkit::SjisPairing pairingOf(TextKind kind) {
  return kind == TextKind::String ? testkit::SjisPairing::StringArgument : testkit::SjisPairing::MessageText;
}

// The distance is 0xFEE0, the same for the whole printable ASCII range: 'A' at 0x41 becomes
// 0xFF21, the full width A.
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;

}  // namespace

std::string textContext(int page, size_t offset) { return std::to_string(page) + ":" + std::to_string(offset); }

// Texts come out in listing order. A command can hold several strings at one offset, so page and
// offset alone do not tell them apart and the string's index is kept as well.
std::vector<GameText> collectTexts(const std::vector<ListingLine>& lines) {
  std::vector<GameText> texts;
  bool inMenuItem = false;
  int page = 0;
  for (size_t index = 0; index < lines.size(); ++index) {
    const ListingLine& line = lines[index];
    // A menu item left open at the end of one page must not turn the first messages of the next
    // into menu items.
    if (line.page != page) {
      page = line.page;
      inMenuItem = false;
    }
    if (line.kind == ListingLine::Kind::Text) {
      GameText text;
      text.kind = inMenuItem ? TextKind::MenuItem : TextKind::Message;
      text.page = line.page;
      text.offset = line.offset;
      // An index into the listing, not a pointer; it goes stale once lines are put in or taken out
      // before it.
      text.line = index;
      text.sjis = line.messageText;
      texts.push_back(std::move(text));
    } else if (line.kind == ListingLine::Kind::Command) {
      // '$' with an address opens an item, '$' alone closes it.
      if (line.letter == '$') inMenuItem = line.text != "$";
      if (!visibleString(line)) continue;
      for (size_t s = 0; s < line.strings.size(); ++s) {
        GameText text;
        text.kind = TextKind::String;
        text.page = line.page;
        text.offset = line.offset;
        text.line = index;
        text.string = s;
        text.sjis = line.strings[s].bytes;
        text.command = mnemonicOf(line);
        texts.push_back(std::move(text));
      }
    }
  }
  return texts;
}

PoFile catalogueOf(const std::vector<GameText>& texts) {
  PoFile file;
  // The header is held in escaped form, as the msgids are, hence the doubled backslashes.
  file.header = "Content-Type: text/plain; charset=UTF-8\\nContent-Transfer-Encoding: 8bit\\n";
  for (const GameText& text : texts) {
    PoEntry entry;
    std::string comment = kindComment(text.kind);
    if (text.kind == TextKind::String) comment += " of '" + text.command + "'";
    entry.extractedComments.push_back(comment);
    entry.hasContext = true;
    entry.context = textContext(text.page, text.offset);
    // The first string has no suffix and the count starts at 2: two strings at page 12, offset 340
    // get 12:340 and 12:340#2. TextIndex must form its keys in the same way or lookups fail.
    if (text.kind == TextKind::String && text.string > 0) entry.context += "#" + std::to_string(text.string + 1);
    entry.id = literalBody(text.sjis, pairingOf(text.kind));
    file.entries.push_back(std::move(entry));
  }
  return file;
}

// Maps each page that must keep its layout to the reason. emplace does not replace an entry, so a
// page with several reasons shows the first one found.
std::map<int, std::string> fixedPages(const std::vector<ListingLine>& lines) {
  std::map<int, std::string> fixed;
  for (const ListingLine& line : lines) {
    // The page held fast is the one the address points into, which need not be the one it stands
    // on; the message names where the address stands. It is a bare number, so it would not follow
    // when text before its target changes length.
    if (line.numericAddress) {
      fixed.emplace(line.numericAddressPage, "an address at " + textContext(line.page, line.offset) +
                                                 " does not land on a statement");
    }
    if (line.kind == ListingLine::Kind::Note) {
      fixed.emplace(line.page, "the page cannot be read past " + textContext(line.page, line.offset));
    }
    // '#' with an index reads its target from an address table.
    if (line.kind == ListingLine::Kind::Command && line.letter == '#') {
      // The last operand is the index. Only a plain "0" leaves the page free; any other value, or
      // a line without a comma, fixes it.
      const size_t comma = line.text.rfind(", ");
      if (comma == std::string::npos || line.text.substr(comma + 2) != "0") {
        fixed.emplace(line.page, "a computed address (data pointer table) at " + textContext(line.page, line.offset));
      }
    }
  }
  return fixed;
}

// Undoes the PO escapes, rebuilds the text as an assembly literal, then has decodeQuoted turn that
// into Shift-JIS and checks the bytes for their kind. On failure error holds the reason. Messages
// with several lines must be cut up beforehand, as applyCatalogue does.
std::optional<std::string> encodeTranslation(const std::string& escaped, TextKind kind, std::string& error) {
  std::string raw;
  if (!unescapePo(escaped, raw)) {
    error = "a malformed escape";
    return std::nullopt;
  }
  std::string body;
  for (size_t at = 0; at < raw.size();) {
    const size_t start = at;
    char32_t c;
    if (!platform::nextUtf8(raw, at, c)) {  // a raw byte given as \xNN
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(raw[start]));
      body += buffer;
      // Goes on exactly one byte after the bad one, wherever the failed decoding left the
      // position, so no byte is lost or taken twice.
      at = start + 1;
      continue;
    }
    if (c == '\n' || c == '\r' || c == '\t' || c < 0x20) {
      error = "a control character (a new line is only possible in a message)";
      return std::nullopt;
    }
    // In message text every ASCII character but the blank is a command to
    // the reader; in a string argument ':' ends the string.
    if (kind != TextKind::String ? (c > 0x20 && c < 0x7F) : c == ':') c += kFullWidthOffset;
    // In messages and menu items both characters have already become full width, so the backslash
    // is added only in string arguments, where they stay ASCII.
    if (c == '"' || c == '\\') body += '\\';
    platform::appendUtf8(body, c);
  }
  std::string literalError;
  auto sjis = testkit::decodeQuoted(body, literalError);
  if (!sjis) {
    error = literalError;
    return std::nullopt;
  }
  const bool fits = kind == TextKind::String ? testkit::checkStringArgument(*sjis, literalError)
                                             : testkit::checkMessageText(*sjis, literalError);
  if (!fits) {
    error = literalError;
    return std::nullopt;
  }
  return sjis;
}

// Stores pointers into the vector, which must outlive the index and must not grow or move while it
// is in use.
TextIndex::TextIndex(const std::vector<GameText>& texts) {
  for (const GameText& text : texts) {
    std::string context = textContext(text.page, text.offset);
    if (text.kind == TextKind::String && text.string > 0) context += "#" + std::to_string(text.string + 1);
    byContext_.emplace(std::move(context), &text);
  }
}

const GameText* TextIndex::find(const std::string& context) const {
  auto found = byContext_.find(context);
  return found == byContext_.end() ? nullptr : found->second;
}

// Builds the index for this one call. To apply several catalogues to the same texts, build a
// TextIndex once, but note that an applied catalogue can shift the lines the texts point to.
InsertReport applyCatalogue(const PoFile& catalogue, const std::vector<GameText>& texts,
                            std::vector<ListingLine>& lines) {
  return applyCatalogue(catalogue, TextIndex(texts), lines);
}

// Works in two passes. The first judges the entries and encodes their translations without
// touching the listing; the second makes the edits. An entry with a problem is reported and
// skipped, and the others still go in.
InsertReport applyCatalogue(const PoFile& catalogue, const TextIndex& texts, std::vector<ListingLine>& lines) {
  InsertReport report;
  // Worked out when an entry first needs it (the listing changes only after the entries).
  std::optional<std::map<int, std::string>> fixed;
  std::set<int> fixedReported;

  struct Change {
    const GameText* text;
    std::vector<std::string> parts;  // Shift-JIS pieces; a message's "\n" separates them
  };
  std::vector<Change> changes;
  std::set<std::string> seen;
  for (const PoEntry& entry : catalogue.entries) {
    const GameText* found = texts.find(entry.context);
    const std::string where = "entry " + entry.context + " (line " + std::to_string(entry.line) + ")";
    if (found == nullptr) {
      report.problems.push_back(where + ": the game has no text there");
      continue;
    }
    // The key is noted before the later checks, so a second entry is turned down even if the first
    // turns out to be empty, fuzzy or faulty.
    if (!seen.insert(entry.context).second) {
      report.problems.push_back(where + ": a second entry for the same text; the first one counts");
      continue;
    }
    const GameText& text = *found;
    // Guards against a catalogue made from other texts, where the same position holds different
    // words. Both sides are compared in escaped form.
    if (entry.id != literalBody(text.sjis, pairingOf(text.kind))) {
      report.problems.push_back(where + ": its msgid is not the text the game holds there");
      continue;
    }
    if (entry.text.empty()) {
      ++report.untranslated;
      continue;
    }
    if (entry.fuzzy()) {
      ++report.fuzzy;
      continue;
    }
    // A translation equal to the original counts as done but makes no change, so its page keeps
    // its bytes and may even be a fixed one.
    if (entry.text == entry.id) {
      ++report.translated;
      continue;
    }
    Change change{&text, {}};
    std::string pieces = entry.text;
    bool failed = false;
    size_t start = 0;
    while (!failed) {
      size_t cut = pieces.find("\\n", start);
      // "\\n" is an escaped backslash followed by n, not a new line.
      while (cut != std::string::npos && cut > 0 && pieces[cut - 1] == '\\') {
        size_t backslashes = 0;
        // An even number of backslashes before the cut pairs off among themselves and leaves a
        // real new line; an odd number means the cut's own backslash is escaped. With two
        // backslashes and an n, one stands before the cut, so the search goes on; with three, two
        // stand before it and the text is cut there.
        for (size_t k = cut; k > 0 && pieces[k - 1] == '\\'; --k) ++backslashes;
        if (backslashes % 2 == 0) break;
        cut = pieces.find("\\n", cut + 2);
      }
      const std::string piece = pieces.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
      if (cut != std::string::npos && text.kind != TextKind::Message) {
        report.problems.push_back(where + ": a new line is only possible in a message; left untranslated");
        failed = true;
        break;
      }
      std::string error;
      auto sjis = encodeTranslation(piece, text.kind, error);
      if (!sjis) {
        report.problems.push_back(where + ": " + error + "; left untranslated");
        failed = true;
        break;
      }
      change.parts.push_back(std::move(*sjis));
      if (cut == std::string::npos) break;
      start = cut + 2;
    }
    if (failed) continue;
    if (!fixed) fixed = fixedPages(lines);
    auto fixedPage = fixed->find(text.page);
    // Tested after encoding, so faulty entries on a fixed page are still reported one by one.
    // Sound ones share a single message for the page and are not counted as translated.
    if (fixedPage != fixed->end()) {
      if (fixedReported.insert(text.page).second) {
        report.problems.push_back("page " + std::to_string(text.page) + " left as it was: " + fixedPage->second);
      }
      continue;
    }
    ++report.translated;
    changes.push_back(std::move(change));
  }

  // From the last line back, so that earlier indices stay valid.
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    // Within one line the last string goes first, because a replacement of another length would
    // shift the stored positions of the literals behind it.
    return a.text->line != b.text->line ? a.text->line > b.text->line : a.text->string > b.text->string;
  });
  for (const Change& change : changes) {
    const GameText& text = *change.text;
    ListingLine& line = lines[text.line];
    report.changedPages.insert(text.page);
    if (text.kind == TextKind::String) {
      const testkit::ListingString& literal = line.strings[text.string];
      line.text.replace(literal.at, literal.length,
                        testkit::quoteSjis(change.parts.front(), testkit::SjisPairing::StringArgument));
      continue;
    }
    std::vector<ListingLine> replacement;
    for (size_t i = 0; i < change.parts.size(); ++i) {
      if (i > 0) {
        // Copying the original line keeps its page and offset, so a later report on any of the new
        // lines still leads to the entry it came from.
        ListingLine newLine = line;
        newLine.kind = ListingLine::Kind::Command;
        newLine.text = "R";
        newLine.letter = 'R';
        replacement.push_back(std::move(newLine));
      }
      // An empty piece adds no text line, but the R before it stays: the parts "a", "" and "b"
      // become text a, R, R, text b, which keeps the blank line.
      if (change.parts[i].empty()) continue;
      ListingLine piece = line;
      piece.text = "text " + testkit::quoteSjis(change.parts[i], testkit::SjisPairing::MessageText);
      piece.messageText = change.parts[i];
      replacement.push_back(std::move(piece));
    }
    // The reference named line points into the vector and is invalid from here on, so the
    // replacement lines had to be complete copies before this.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(text.line));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(text.line), replacement.begin(), replacement.end());
  }
  return report;
}

}  // namespace vantor::tools
