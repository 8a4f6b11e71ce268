// The scenario disassembler: page bytes to the assembly of
// docs/scenario-assembly.md, such that assembling the text gives back the
// same bytes, byte for byte, whatever the page holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "testkit/scenario_assembler.h"

namespace vantor::testkit {

// A string argument inside a listed command line: the quoted literal is
// line.text.substr(at, length); `bytes` is what the page holds.
struct ListingString {
  size_t at = 0;
  size_t length = 0;
  std::string bytes;
};

// One line of the assembly, with what it came from.
struct ListingLine {
  enum class Kind { Page, Header, Start, Label, Note, Text, Command, Bytes, Blank };
  Kind kind = Kind::Blank;
  int page = 0;
  size_t offset = 0;  // page offset of the statement (Text, Command, Bytes, Label)
  size_t length = 0;  // bytes it stands for
  std::string text;   // the line without its indentation
  char letter = 0;    // Command: the command byte, and the sub-command byte or -1
  int sub = -1;
  std::string messageText;             // Text: the bytes of the run
  std::vector<ListingString> strings;  // Command: its string arguments
  // Command or Start: an address operand that stays a number (it does not
  // land on the start of a statement), with the page it points into.
  bool numericAddress = false;
  int numericAddressPage = 0;
  bool indented() const { return kind == Kind::Header || kind == Kind::Start || kind == Kind::Note ||
                                 kind == Kind::Text || kind == Kind::Command || kind == Kind::Bytes; }
};

// All pages in one text; '~ call' targets in pages of the set get labels.
std::string disassembleScenario(const ScenarioPages& pages);
std::string disassemblePage(int number, std::span<const uint8_t> bytes);
// The same text as lines; joining them (indented lines with four blanks,
// each ended by a newline) gives disassembleScenario's text.
std::vector<ListingLine> listScenario(const ScenarioPages& pages);
std::string joinListing(const std::vector<ListingLine>& lines);

}  // namespace vantor::testkit
