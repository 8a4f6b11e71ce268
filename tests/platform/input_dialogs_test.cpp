// The input dialogs below the engine: entered text on its way to
// Shift-JIS, the number field, and the headless answers from the script.
#include <gtest/gtest.h>

#include "host/input_dialogs.h"
#include "platform/headless/backend.h"
#include "platform/number_entry.h"
#include "platform/cp932_codec.h"
#include "platform/text_entry.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(TextEntryTest, EnteredTextBecomesShiftJisAndBack) {
  Cp932Codec codec;
  struct Case {
    const char* utf8;
    const char* sjis;
    // Counts characters, not bytes: the four-byte emoji is 1, and so is a sequence cut off after
    // two bytes. What surrounds a dropped character is kept.
    size_t dropped;
  } cases[] = {
      {"\xE5\xA4\xAA\xE9\x83\x8E", "\x91\xbe\x98\x59", 0},                      // 太郎
      {"A\xEF\xBD\xB1", "A\xb1", 0},                                             // A and half-width ｱ
      {"\xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81\x84", "\x82\xa0\x82\xa2", 1},       // an emoji between あ and い
      {"\xC3\xA9t\xC3\xA9", "t", 2},                                            // é has no CP932 form
      {"\xE3\x81", "", 1},                                                      // a cut-off sequence
      {"\xFF" "a", "a", 1},
  };
  for (const Case& c : cases) {
    const EnteredText entered = enteredTextToShiftJis(codec, c.utf8);
    EXPECT_EQ(entered.sjis, c.sjis) << c.utf8;
    EXPECT_EQ(entered.dropped, c.dropped) << c.utf8;
  }
  // The round trip gives back the same bytes because both characters have a Shift-JIS form and
  // nothing is dropped.
  EXPECT_EQ(codec.toUtf8(enteredTextToShiftJis(codec, "\xE5\xA4\xAA\xE9\x83\x8E").sjis), "\xE5\xA4\xAA\xE9\x83\x8E");
}

TEST(TextEntryTest, CutNeverSplitsACharacter) {
  EXPECT_EQ(cutShiftJis("\x82\xa0\x82\xa2\x82\xa4", 4), "\x82\xa0\x82\xa2");
  // The limit is in bytes. After a and one two-byte character 3 bytes are used; the next would end
  // at 5, so the result stays one byte short of the limit.
  EXPECT_EQ(cutShiftJis("a\x82\xa0\x82\xa2", 4), "a\x82\xa0");
  EXPECT_EQ(cutShiftJis("ab\xb1", 8), "ab\xb1");
  EXPECT_EQ(cutShiftJis("a\x82", 8), "a") << "a lead byte at the end is no character";
}

// The text input takes full-width characters only: what the player types
// in half-width becomes full-width, and the field stops at its maximum.
TEST(TextEntryTest, TheTextFieldKeepsFullWidthWithinItsMaximum) {
  struct Case {
    const char* typed;
    // Counts characters after conversion. A half-width kana and its voicing mark merge where a
    // combined form exists, so seven typed characters become four; where none exists the mark
    // takes a place of its own.
    int maxChars;
    const char* kept;
  } cases[] = {
      {"Vantor36xabcdef", 6, "\xEF\xBC\xB6\xEF\xBD\x81\xEF\xBD\x8E\xEF\xBD\x94\xEF\xBD\x8F\xEF\xBD\x92"},  // Ｖａｎｔｏｒ
      {"A 1", 8, "\xEF\xBC\xA1\xE3\x80\x80\xEF\xBC\x91"},                  // Ａ　１
      {"\\~'\"", 8, "\xEF\xBF\xA5\xEF\xBF\xA3\xE2\x80\x99\xE2\x80\x9D"},  // ￥￣’”
      {"\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBE\x8A\xEF\xBE\x9F\xEF\xBD\xB3\xEF\xBE\x9E\xEF\xBD\xB1", 8,
       "\xE3\x82\xAC\xE3\x83\x91\xE3\x83\xB4\xE3\x82\xA2"},                // ｶﾞﾊﾟｳﾞｱ: ガパヴア
      {"\xEF\xBD\xB1\xEF\xBE\x9E", 8, "\xE3\x82\xA2\xE3\x82\x9B"},         // ｱﾞ: ア゛ (there is no voiced ア)
      {"\xE5\xA4\xAA\xE9\x83\x8E", 1, "\xE5\xA4\xAA"},                     // 太郎, one character
      {"", 4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(textFieldEntry(c.typed, c.maxChars), c.kept) << c.typed;
}

TEST(NumberEntryTest, UpDownWrapsAndEntriesAreChecked) {
  const NumberRange range{1, 10};
  EXPECT_EQ(stepNumber(range, 10, 1), 1);
  EXPECT_EQ(stepNumber(range, 1, -1), 10);
  EXPECT_EQ(stepNumber(range, 5, 1), 6);
  // A value already out of range is not stepped to 41 but wraps to the lower bound.
  EXPECT_EQ(stepNumber(range, 40, 1), 1);
  EXPECT_EQ(stepNumber({10, 1}, 10, 1), 1) << "bounds given the other way round";
  EXPECT_EQ(parseNumberEntry(" 7 ", range), 7);
  EXPECT_EQ(parseNumberEntry("11", range), std::nullopt);
  EXPECT_EQ(parseNumberEntry("0", range), std::nullopt);
  EXPECT_EQ(parseNumberEntry("", range), std::nullopt);
  EXPECT_EQ(parseNumberEntry("5a", range), std::nullopt);
  // Refused rather than cut to 16 bits, which would give 57599 and pass the range check.
  EXPECT_EQ(parseNumberEntry("99999999", {0, 65535}), std::nullopt);
  EXPECT_EQ(parseNumberEntry("65535", {0, 65535}), 65535);
}

class HeadlessInputDialogTest : public ::testing::Test {
 protected:
  // Builds a backend that takes its answers from the script text. The virtual clock lets a
  // scripted wait pass without real time.
  std::unique_ptr<HeadlessBackend> make(const std::string& script) {
    BackendOptions options;
    options.configDir = temp / "config";
    options.virtualClock = true;
    options.scriptText = script;
    std::string error;
    auto backend = HeadlessBackend::create(options, error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }
  // The fixture is made anew for each test and outlives the backend, a local of the test body, so
  // the config directory is there as long as the backend is.
  testing::TempDir temp;
};

TEST_F(HeadlessInputDialogTest, ScriptAnswersTheThreeDialogs) {
  auto backend = make("number 50\nnumber 7\ntext \xE5\xA4\xAA\xE9\x83\x8E\xF0\x9F\x98\x80\ncancel\ntext \xE3\x81\x82\n");
  host::InputDialogSet dialogs(backend->platform().dialogs);
  uint16_t value = 3;
  // One call can use several actions: a number outside 1 to 10 does not end the dialog, and the
  // next action is tried.
  EXPECT_TRUE(dialogs.askNumber(value, 5, 1, 10)) << "50 is refused, 7 answers";
  EXPECT_EQ(value, 7);
  std::string text = "\x82\xa0";
  // Returns the number of characters kept, not bytes: two characters fill four bytes of Shift-JIS.
  EXPECT_EQ(dialogs.askText(text, 4, std::nullopt), 2);
  EXPECT_EQ(text, "\x91\xbe\x98\x59") << "the emoji is left out";
  // The in-place dialog returns a code instead of a length, 2 for cancel and 1 for accepted text.
  // On cancel the caller's string is left as it was.
  EXPECT_EQ(dialogs.askInplace(10, 20, 16, text, 4), 2) << "cancel";
  EXPECT_EQ(text, "\x91\xbe\x98\x59");
  EXPECT_EQ(dialogs.askInplace(10, 20, 16, text, 4), 1);
  EXPECT_EQ(text, "\x82\xa0");
  // The script is already used up here, so a dialog that consulted it would return -1 as the next
  // call does; 0 shows that it was never asked.
  EXPECT_EQ(dialogs.askText(text, 0, std::nullopt), 0) << "no dialog for a maximum of 0";
  EXPECT_EQ(dialogs.askText(text, 4, std::nullopt), -1) << "script used up";
}

TEST_F(HeadlessInputDialogTest, TextIsCutToTheMaximum) {
  auto backend = make("text \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\n");  // あいうえお
  host::InputDialogSet dialogs(backend->platform().dialogs);
  std::string text;
  EXPECT_EQ(dialogs.askText(text, 4, std::string("name")), 4);
  // Four characters of two bytes each; the fifth is cut off.
  EXPECT_EQ(text.size(), 8u);
  EXPECT_EQ(text, "\x82\xa0\x82\xa2\x82\xa4\x82\xa6");
}

// "Vantor36xabcdef" in a name field of six: the six full-width letters the
// field takes, nothing cut after OK.
TEST_F(HeadlessInputDialogTest, LatinNamesBecomeFullWidthWithinTheMaximum) {
  auto backend = make("text Vantor36xabcdef\n");
  host::InputDialogSet dialogs(backend->platform().dialogs);
  std::string text;
  // The limit applies to converted characters, so fifteen typed letters and digits give six
  // characters in twelve bytes.
  EXPECT_EQ(dialogs.askText(text, 6, std::nullopt), 6);
  EXPECT_EQ(text, "\x82\x75\x82\x81\x82\x8e\x82\x94\x82\x8f\x82\x92");  // Ｖａｎｔｏｒ
}

TEST_F(HeadlessInputDialogTest, WaitMovesTheClockAndOtherActionsCancel) {
  auto backend = make("wait 300\nnumber 2\nkey Enter\n");
  host::InputDialogSet dialogs(backend->platform().dialogs);
  uint16_t value = 0;
  EXPECT_TRUE(dialogs.askNumber(value, 1, 0, 9));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(backend->platform().clock.ticks(), 0x10000u + 300);
  // The key action cannot answer a number dialog, and the value keeps the 2 from the call before.
  EXPECT_FALSE(dialogs.askNumber(value, 1, 0, 9)) << "a key action cancels";
  EXPECT_EQ(value, 2);
}

TEST_F(HeadlessInputDialogTest, ScriptAnswersFileDialogs) {
  // ソフト.txt, a path with no Shift-JIS form, cancel, a text action.
  auto backend = make("file saves/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt\nfile \xF0\x9F\x98\x80.txt\ncancel\ntext a\n");
  Dialogs& dialogs = backend->platform().dialogs;
  FileDialogRequest request{FileDialogKind::Open, "title", "*.txt", "x.txt"};
  const FileDialogAnswer chosen = dialogs.fileDialog(request);
  EXPECT_TRUE(chosen.ok);
  // The path comes back in Shift-JIS, where the second byte of the first character is 0x5C, the
  // code of a backslash, so the path must not be split byte by byte.
  EXPECT_EQ(chosen.path, "saves/\x83\x5C\x83\x74\x83\x67.txt");
  // A path is refused as a whole, where entered text would just lose the character: a shortened
  // path would name another file.
  EXPECT_FALSE(dialogs.fileDialog(request).ok) << "no Shift-JIS form";
  EXPECT_FALSE(dialogs.fileDialog(request).ok) << "cancel";
  EXPECT_FALSE(dialogs.fileDialog(request).ok) << "a text action cancels a file dialog";
}

struct AddressCase {
  const char* text;
  std::array<uint8_t, 4> address;
};

// More lenient than the script parser, which refuses 256. Each part is cut to its low byte, so 300
// becomes 300 - 256 = 44 and -1 becomes 255. Missing parts are 0, and reading stops at a part that
// is no number, so the 4 after x is lost too.
TEST(NetworkAddressTest, JoinAddressIsReadAsFourNumbersCutToBytes) {
  const AddressCase cases[] = {
      {"192.168.1.20", {192, 168, 1, 20}},
      {"10.0", {10, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"300.1.2.3", {44, 1, 2, 3}},
      {"1.2.x.4", {1, 2, 0, 0}},
      {" 7. 8.9.10", {7, 8, 9, 10}},
      {"-1.2.3.4", {255, 2, 3, 4}},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(parseJoinAddress(c.text), c.address) << c.text;
}

TEST_F(HeadlessInputDialogTest, ScriptAnswersTheNetworkDialog) {
  auto backend = make("network create\nnetwork join 192.168.5.6\ncancel\n");
  Dialogs& dialogs = backend->platform().dialogs;
  NetworkDialogRequest request;
  request.local = {10, 0, 0, 3};
  request.join = {1, 2, 3, 4};
  NetworkDialogAnswer create = dialogs.networkDialog(request);
  EXPECT_TRUE(create.ok);
  EXPECT_EQ(create.mode, kNetworkCreate);
  // Creating answers with the request's local address as text and leaves the join address empty.
  EXPECT_EQ(create.address, "10.0.0.3");
  EXPECT_FALSE(create.join);
  NetworkDialogAnswer join = dialogs.networkDialog(request);
  EXPECT_TRUE(join.ok);
  EXPECT_EQ(join.mode, kNetworkJoin);
  EXPECT_EQ(join.address, "192.168.5.6");
  EXPECT_EQ(join.join, (std::array<uint8_t, 4>{192, 168, 5, 6}));
  EXPECT_FALSE(dialogs.networkDialog(request).ok);
}

}  // namespace
}  // namespace vantor::platform
