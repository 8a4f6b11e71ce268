// The translation catalogue of a scenario: what is extracted, how a
// translation is encoded, and that reassembled pages keep every jump on
// the statement it pointed at.
#include "tools/text_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "testkit/scenario_assembler.h"
#include "testkit/scenario_disassembler.h"

namespace vantor::tools {
namespace {

using testkit::ListingLine;

// Every form of address: start, '@', '{', '\', '<' with '>', '~ call'
// into another page, a menu item, the data pointer; texts on both sides of
// every jump, a menu and the visible strings.
constexpr const char* kGame = R"(
page 1
    start begin
    text "まえがき"
begin:
    text "はじめ"
    ! v1, 0
    { v1 == 1, skip
    text "とばされない"
skip:
    \ sub
    < 1, done, v2, 3, 1, 1
    text "くりかえし"
    > skip
done:
    # table, 0
    ~ call 2, entry
    $ first
    text "ひとつめ"
    $
    ]
first:
    MS 3, "なまえ"
    MT "たいとる"
    @ begin
sub:
    text "サブ"
    \ 0
table:
    bytes 01 02 03

page 2
    text "にページ"
entry:
    text "いりぐち"
    ~ return 0
)";

testkit::ScenarioPages game() { return testkit::assembleOrThrow(kGame); }

const PoEntry* entryAt(const PoFile& file, const std::string& context) {
  auto it = std::find_if(file.entries.begin(), file.entries.end(), [&](const PoEntry& e) { return e.context == context; });
  return it == file.entries.end() ? nullptr : &*it;
}

TEST(TextCatalog, ExtractsMessagesMenuItemsAndVisibleStrings) {
  const auto lines = testkit::listScenario(game());
  const PoFile file = catalogueOf(collectTexts(lines));
  std::map<std::string, std::string> kinds;
  for (const PoEntry& entry : file.entries) kinds[entry.id] = entry.extractedComments.at(0);
  EXPECT_EQ(kinds["まえがき"], "message");
  EXPECT_EQ(kinds["くりかえし"], "message");
  EXPECT_EQ(kinds["ひとつめ"], "menu item");
  EXPECT_EQ(kinds["なまえ"], "string of 'MS'");
  EXPECT_EQ(kinds["たいとる"], "string of 'MT'");
  EXPECT_EQ(kinds["いりぐち"], "message");
  EXPECT_EQ(file.entries.size(), 10u);
  // The context is where the text lies, as the trace names positions.
  EXPECT_NE(entryAt(file, "1:8"), nullptr);
  EXPECT_EQ(entryAt(file, "1:8")->id, "まえがき");
}

TEST(TextCatalog, EncodesTranslationsForTheReader) {
  struct Case {
    const char* escaped;
    TextKind kind;
    const char* sjis;  // nullptr: refused
  } cases[] = {
      {"Hi!", TextKind::Message, "\x82\x67\x82\x89\x81\x49"},    // ASCII becomes full width
      {"a b", TextKind::Message, "\x82\x81 \x82\x82"},           // the blank stays
      {"Hi: x", TextKind::String, "Hi\x81\x46 x"},               // only ':' changes in a string
      {"\\\"", TextKind::Message, "\xfa\x57"},                   // an escaped quote: CP932 has ＂ as FA57
      {"\\x82\\xa0", TextKind::Message, "\x82\xa0"},             // raw Shift-JIS bytes
      {"ｱｲ", TextKind::Message, "\xb1\xb2"},                     // half-width katakana stay
      {"\xf0\x9f\x98\x80", TextKind::Message, nullptr},           // no Shift-JIS form
      {"a\\tb", TextKind::Message, nullptr},                     // a control character
      {"\\q", TextKind::Message, nullptr},                       // a malformed escape
      {"ｱ", TextKind::String, nullptr},                          // would swallow the ':'
  };
  for (const Case& c : cases) {
    std::string error;
    const auto sjis = encodeTranslation(c.escaped, c.kind, error);
    if (c.sjis == nullptr) {
      EXPECT_FALSE(sjis) << c.escaped;
      EXPECT_FALSE(error.empty()) << c.escaped;
    } else {
      ASSERT_TRUE(sjis) << c.escaped << ": " << error;
      EXPECT_EQ(*sjis, c.sjis) << c.escaped;
    }
  }
}

// The statements of a listing without their texts, with labels numbered
// in order of appearance, so that two listings compare by structure.
std::vector<std::string> skeleton(const std::vector<ListingLine>& lines) {
  std::map<std::string, std::string> names;
  const std::regex label("L[0-9A-F]{4}");
  std::vector<std::string> out;
  for (const ListingLine& line : lines) {
    if (line.kind == ListingLine::Kind::Text) continue;
    if (line.kind == ListingLine::Kind::Command && line.letter == 'R') continue;
    std::string text;
    std::string rest = line.text;
    std::smatch match;
    while (std::regex_search(rest, match, label)) {
      auto [it, added] = names.emplace(match.str(), "label" + std::to_string(names.size()));
      text += match.prefix().str() + it->second;
      rest = match.suffix().str();
    }
    text += rest;
    if (line.kind == ListingLine::Kind::Command && (line.letter == 'M' || line.letter == 'N')) {
      text = text.substr(0, text.find('"'));
    }
    out.push_back(text);
  }
  return out;
}

PoFile translateAll(const PoFile& original, const std::string& prefix) {
  PoFile file = original;
  int n = 0;
  for (PoEntry& entry : file.entries) entry.text = prefix + std::to_string(++n) + " " + entry.id;
  return file;
}

TEST(TextCatalog, LongerAndShorterTextsKeepEveryJumpOnItsStatement) {
  const auto pages = game();
  auto lines = testkit::listScenario(pages);
  const auto texts = collectTexts(lines);
  const PoFile catalogue = catalogueOf(texts);
  for (const std::string prefix : {"A much longer line of English text ", ""}) {
    auto translated = lines;
    PoFile file = translateAll(catalogue, prefix);
    if (prefix.empty()) {
      for (PoEntry& entry : file.entries) entry.text = "x";  // shorter than every original
    }
    const InsertReport report = applyCatalogue(file, texts, translated);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(report.translated, 10);
    EXPECT_EQ(report.changedPages, (std::set<int>{1, 2}));
    const auto reassembled = testkit::assembleOrThrow(testkit::joinListing(translated));
    EXPECT_NE(reassembled.at(1).size(), pages.at(1).size());
    // Listing the new pages again gives the same statements, with every
    // label in the same place among them.
    EXPECT_EQ(skeleton(testkit::listScenario(reassembled)), skeleton(lines));
  }
}

TEST(TextCatalog, OneIndexServesManyCataloguesAsTheTextsDo) {
  const auto lines = testkit::listScenario(game());
  const auto texts = collectTexts(lines);
  const TextIndex index(texts);
  const PoFile catalogue = catalogueOf(texts);
  PoFile unknown = catalogue;
  unknown.entries.front().context = "99:1";
  for (const PoFile& file : {translateAll(catalogue, "Longer "), catalogue, unknown}) {
    auto byTexts = lines;
    auto byIndex = lines;
    const InsertReport expected = applyCatalogue(file, texts, byTexts);
    const InsertReport report = applyCatalogue(file, index, byIndex);
    EXPECT_EQ(report.problems, expected.problems);
    EXPECT_EQ(report.changedPages, expected.changedPages);
    EXPECT_EQ(report.translated, expected.translated);
    EXPECT_EQ(report.untranslated, expected.untranslated);
    EXPECT_EQ(testkit::joinListing(byIndex), testkit::joinListing(byTexts));
  }
}

TEST(TextCatalog, IdentityTranslationChangesNoByte) {
  const auto pages = game();
  auto lines = testkit::listScenario(pages);
  const auto texts = collectTexts(lines);
  PoFile file = catalogueOf(texts);
  for (PoEntry& entry : file.entries) entry.text = entry.id;
  const InsertReport report = applyCatalogue(file, texts, lines);
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(testkit::assembleOrThrow(testkit::joinListing(lines)), pages);
}

TEST(TextCatalog, NewLinesInAMessageBecomeLineFeeds) {
  auto lines = testkit::listScenario(game());
  const auto texts = collectTexts(lines);
  PoFile file = catalogueOf(texts);
  for (PoEntry& entry : file.entries) {
    if (entry.id == "はじめ") entry.text = "one\\ntwo";
    if (entry.id == "ひとつめ") entry.text = "a\\nb";  // not in a menu item
  }
  const InsertReport report = applyCatalogue(file, texts, lines);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("only possible in a message"), std::string::npos);
  const std::string listing = testkit::joinListing(lines);
  EXPECT_NE(listing.find("text \"ｏｎｅ\"\n    R\n    text \"ｔｗｏ\""), std::string::npos) << listing;
}

TEST(TextCatalog, PagesWithAddressesThatCannotBeProvenAreLeftAlone) {
  // A jump into the middle of a command, and a data pointer read through
  // an address table.
  const auto pages = testkit::assembleOrThrow(R"(
page 1
    text "いち"
    @ 0x12  ; inside the next command
    ! v1, 2
    O
page 2
    text "に"
    # 0x20, v1
    O
page 3
    text "さん"
    O
)");
  auto lines = testkit::listScenario(pages);
  const auto fixed = fixedPages(lines);
  EXPECT_EQ(fixed.size(), 2u);
  EXPECT_TRUE(fixed.count(1));
  EXPECT_TRUE(fixed.count(2));
  const auto texts = collectTexts(lines);
  PoFile file = translateAll(catalogueOf(texts), "T");
  const InsertReport report = applyCatalogue(file, texts, lines);
  EXPECT_EQ(report.changedPages, std::set<int>{3});
  EXPECT_EQ(report.problems.size(), 2u);
}

TEST(TextCatalog, EntriesThatDoNotMatchTheGameAreReported) {
  auto lines = testkit::listScenario(game());
  const auto texts = collectTexts(lines);
  PoFile file = catalogueOf(texts);
  file.entries[0].text = "changed";
  file.entries[0].id = "違う";         // the game holds another text there
  file.entries[1].context = "9:999";   // no text there at all
  file.entries[1].text = "x";
  file.entries[2].text = "fuzzy";
  file.entries[2].flags = {"fuzzy"};
  PoEntry twice = file.entries[3];  // the same text twice: only the first counts
  file.entries[3].text = "first";
  twice.text = "second, much longer than the first";
  file.entries.push_back(twice);
  const InsertReport report = applyCatalogue(file, texts, lines);
  EXPECT_EQ(report.problems.size(), 3u);
  EXPECT_EQ(report.translated, 1);
  EXPECT_NE(testkit::joinListing(lines).find("ｆｉｒｓｔ"), std::string::npos);
  EXPECT_EQ(testkit::joinListing(lines).find("ｓｅｃｏｎｄ"), std::string::npos);
  EXPECT_EQ(report.fuzzy, 1);
  EXPECT_EQ(report.untranslated, 6);
}

}  // namespace
}  // namespace vantor::tools
