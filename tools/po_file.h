// gettext PO files: the catalogue a translator edits. Entries keep their
// comments, context, source text and translation; strings are kept in
// their escaped PO form (\" \\ \n \t \xNN …) so that writing what was read
// gives the same strings back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor::tools {

struct PoEntry {
  std::vector<std::string> extractedComments;  // "#." lines, without the mark
  std::vector<std::string> references;         // "#:" lines
  std::vector<std::string> flags;              // from "#," lines: fuzzy, …
  std::string context;                         // msgctxt (escaped form)
  bool hasContext = false;
  std::string id;    // msgid (escaped form)
  std::string text;  // msgstr (escaped form)
  int line = 0;      // where the entry began in the file it was read from
  bool fuzzy() const;
};

struct PoFile {
  std::string header;  // msgstr of the entry with the empty msgid (escaped form)
  std::vector<PoEntry> entries;
};

struct PoError {
  int line = 0;
  std::string message;
};

std::string writePo(const PoFile& file);
// Reads a PO file; every line that cannot be read is an error (reading goes
// on with the next entry). Obsolete entries ("#~") are ignored.
PoFile readPo(std::string_view text, std::vector<PoError>& errors);

// PO escaping of raw bytes and its inverse; the inverse turns \xNN and
// octal escapes into the byte they name. False for a malformed escape.
std::string escapePo(std::string_view raw);
bool unescapePo(std::string_view escaped, std::string& raw);

}  // namespace vantor::tools
