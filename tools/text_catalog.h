// The texts a player reads in a scenario, as a translation catalogue, and
// a translated catalogue applied back to the scenario's assembly listing.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testkit/scenario_disassembler.h"
#include "tools/po_file.h"

namespace vantor::tools {

enum class TextKind { Message, MenuItem, String };

// One text of a page: a message text run (a piece between labels), the
// text of a selection-menu item, or a string argument that reaches the
// screen or a dialog.
struct GameText {
  TextKind kind = TextKind::Message;
  int page = 0;
  size_t offset = 0;   // where the run or the command begins
  size_t line = 0;     // index into the listing
  size_t string = 0;   // String: which string argument of the line
  std::string sjis;    // the bytes the game stores
  std::string command; // String: the command's mnemonic
};

std::vector<GameText> collectTexts(const std::vector<testkit::ListingLine>& lines);
// "page:position", as the engine's trace writes it.
std::string textContext(int page, size_t offset);
PoFile catalogueOf(const std::vector<GameText>& texts);

// Pages whose addresses cannot all be proven to be labels, with the reason:
// moving anything in them could break a jump the listing cannot see.
std::map<int, std::string> fixedPages(const std::vector<testkit::ListingLine>& lines);

struct InsertReport {
  std::vector<std::string> problems;  // entry or page, and what is wrong
  std::set<int> changedPages;         // pages whose listing was changed
  int translated = 0;
  int untranslated = 0;
  int fuzzy = 0;
};

// Applies the translations of `catalogue` to `lines` (only entries with a
// non-empty, non-fuzzy msgstr; a msgstr equal to its msgid changes
// nothing). Entries that cannot be encoded, and every entry of a fixed
// page, are reported and left as they were.
InsertReport applyCatalogue(const PoFile& catalogue, const std::vector<GameText>& texts,
                            std::vector<testkit::ListingLine>& lines);

// The texts by the context their catalogue entries name, for applying
// several catalogues to the same texts (which must outlive it).
class TextIndex {
 public:
  explicit TextIndex(const std::vector<GameText>& texts);
  const GameText* find(const std::string& context) const;

 private:
  std::map<std::string, const GameText*> byContext_;
};
InsertReport applyCatalogue(const PoFile& catalogue, const TextIndex& texts, std::vector<testkit::ListingLine>& lines);

// The Shift-JIS form of a translated text: full-width forms for what the
// reader would take as commands in message text (or ':' in a string), a
// message's "\n" kept for the caller. Nullopt with `error` set when a
// character has no Shift-JIS form or the escapes are malformed.
std::optional<std::string> encodeTranslation(const std::string& escaped, TextKind kind, std::string& error);

}  // namespace vantor::tools
