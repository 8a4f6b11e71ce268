/*
 * Checks a registry kept in a text file of the REGEDIT4 kind: what is written through one
 * RegistryFile must be read back by another that loads the same directory. Keys, names and strings
 * are Shift-JIS bytes in the calls and UTF-8 in the file, with escapes for what does not convert
 * cleanly. A change replaces the whole file by renaming a new one into place. Damaged lines are
 * skipped, and a file that cannot be accepted leaves the registry working in memory alone.
 */
#include "platform/posix/registry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/cp932_codec.h"
#include "platform/posix/registry_format.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

const std::string kKey = "Software\\Quillmark\\Vantor35";
const std::string kFullScreen = "\xCC\xD9\xBD\xB8\xD8\xB0\xDD";  // ﾌﾙｽｸﾘｰﾝ

// Binary, so that a carriage return in the file would show.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class RegistryFileTest : public ::testing::Test {
 protected:
  Cp932Codec codec;
  testing::TempDir temp;
  // Neither level exists at first; the first write has to create both.
  std::string dir = temp / "config/vantor36";
};

TEST_F(RegistryFileTest, ValuesSurviveAReload) {
  {
    RegistryFile registry(dir, codec);
    EXPECT_TRUE(registry.writeNumber(kKey, kFullScreen, 1));
    EXPECT_TRUE(registry.writeString(kKey + "\\Extra", "Path", "C:\\GAME \"A\""));
    EXPECT_TRUE(registry.writeBytes(kKey + "\\Network", "IPAddress", {0x7f, 0, 0, 1}));
  }
  const std::string text = readFile(dir + "/registry.reg");
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  // The name given in Shift-JIS stands in the file as readable UTF-8.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quillmark\\Vantor35]\n"
                      "\"\xEF\xBE\x8C\xEF\xBE\x99\xEF\xBD\xBD\xEF\xBD\xB8\xEF\xBE\x98\xEF\xBD\xB0\xEF\xBE\x9D\"=dword:00000001\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Path\"=\"C:\\\\GAME \\\"A\\\"\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"IPAddress\"=hex:7f,00,00,01\n"), std::string::npos) << text;

  RegistryFile again(dir, codec);
  EXPECT_EQ(again.readNumber(kKey, kFullScreen), 1u);
  EXPECT_EQ(again.readString(kKey + "\\Extra", "Path"), "C:\\GAME \"A\"");
  EXPECT_EQ(again.readBytes(kKey + "\\Network", "IPAddress"), (std::vector<uint8_t>{0x7f, 0, 0, 1}));
  // A value is read only as the type it was written with; nothing is converted.
  EXPECT_EQ(again.readString(kKey, kFullScreen), std::nullopt);  // a number, not a string
  EXPECT_EQ(again.readNumber(kKey, "missing"), std::nullopt);
}

TEST_F(RegistryFileTest, BytesWithoutUnicodeFormRoundTrip) {
  // The percent sign introduces escapes in key names, so it has to be escaped too, besides the
  // bytes without a character.
  const std::string oddKey = "Software\\Quillmark\\100%\x85\x40";
  const std::string oddName = "n\x80\\";
  // The length of 8 keeps the NUL in the middle, where the literal alone would end.
  const std::string oddText = std::string("\x85\x40\x82\xA0\xFF\x00 x", 8);
  {
    RegistryFile registry(dir, codec);
    ASSERT_TRUE(registry.writeString(oddKey, oddName, oddText));
  }
  RegistryFile again(dir, codec);
  EXPECT_EQ(again.readString(oddKey, oddName), oddText);
}

TEST_F(RegistryFileTest, KeysAndNamesIgnoreCase) {
  RegistryFile registry(dir, codec);
  ASSERT_TRUE(registry.writeNumber(kKey + "\\Mixer", "LINE", 2));
  EXPECT_EQ(registry.readNumber("SOFTWARE\\quillmark\\vantor35\\mixer", "line"), 2u);
  bool existed = false;
  EXPECT_TRUE(registry.openKey("software\\QUILLMARK\\Vantor35\\Mixer", &existed));
  EXPECT_TRUE(existed);
  // The trail byte of a two-byte character is never folded: 83 41 and 83 61 are different characters.
  ASSERT_TRUE(registry.writeNumber(kKey, "\x83\x41", 1));
  EXPECT_EQ(registry.readNumber(kKey, "\x83\x61"), std::nullopt);
}

TEST_F(RegistryFileTest, OpeningAKeyCreatesIt) {
  RegistryFile registry(dir, codec);
  // Set to the opposite of what is expected, so that the call must write it.
  bool existed = true;
  EXPECT_TRUE(registry.openKey(kKey + "\\Network", &existed));
  EXPECT_FALSE(existed);
  EXPECT_TRUE(registry.openKey(kKey + "\\Network", &existed));
  EXPECT_TRUE(existed);
  RegistryFile again(dir, codec);
  // A key without any values is saved as well, so it is there after a reload.
  EXPECT_TRUE(again.openKey(kKey + "\\Network", &existed));
  EXPECT_TRUE(existed);
}

TEST_F(RegistryFileTest, WritesReplaceTheFileAtomically) {
  RegistryFile registry(dir, codec);
  // Each write changes the value and so replaces the file once.
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(registry.writeNumber(kKey, "n", i));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"registry.reg"});  // no temporary file left behind
  struct stat info;
  ASSERT_EQ(::stat((dir + "/registry.reg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Read by a fresh object while the first is alive: the last write is already on disk.
  EXPECT_EQ(RegistryFile(dir, codec).readNumber(kKey, "n"), 4u);
}

TEST_F(RegistryFileTest, AValueWrittenAgainAsItIsLeavesTheFileAlone) {
  RegistryFile registry(dir, codec);
  ASSERT_TRUE(registry.writeNumber(kKey, "n", 7));
  ASSERT_TRUE(registry.writeString(kKey, "s", "text"));
  struct stat before;
  ASSERT_EQ(::stat((dir + "/registry.reg").c_str(), &before), 0);
  // Each rewrite renames a new file into place: the inode tells.
  auto inode = [&] {
    struct stat info;
    EXPECT_EQ(::stat((dir + "/registry.reg").c_str(), &info), 0);
    return info.st_ino;
  };
  EXPECT_TRUE(registry.writeNumber(kKey, "N", 7));  // same value, name in another case
  EXPECT_TRUE(registry.writeString(kKey, "s", "text"));
  EXPECT_TRUE(RegistryFile(dir, codec).writeNumber(kKey, "n", 7));  // and after a reload
  EXPECT_EQ(inode(), before.st_ino);
  EXPECT_TRUE(registry.writeNumber(kKey, "n", 8));
  // The new file is made while the old one still exists, so the two cannot share an inode number.
  EXPECT_NE(inode(), before.st_ino);
  EXPECT_EQ(RegistryFile(dir, codec).readNumber(kKey, "n"), 8u);
  // A value of another type is a change.
  const ino_t numberWritten = inode();
  EXPECT_TRUE(registry.writeString(kKey, "n", "8"));
  EXPECT_NE(inode(), numberWritten);
}

TEST_F(RegistryFileTest, CorruptLinesAreSkipped) {
  std::filesystem::create_directories(dir);
  // Each bad line breaks one rule: a value before any key, a foreign root, digits that are not
  // hex, more than 32 bits, a missing quote, half a byte, an unknown escape. A broken header also
  // ends the key before it, so the value after it belongs nowhere. The lines end in CR LF, which
  // is accepted although the registry writes LF alone.
  std::ofstream(dir + "/registry.reg", std::ios::binary)
      << "REGEDIT4\r\n\r\n"
         "garbage [ line\r\n"
         "\"Orphan\"=dword:00000001\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Quillmark\\Vantor35]\r\n"
         "\"Foreign\"=dword:00000001\r\n"
         "[HKEY_CURRENT_USER\\Software\\Quillmark\\Vantor35]\r\n"
         "\"Bad\"=dword:xyz\r\n"
         "\"Long\"=dword:123456789\r\n"
         "\"Open=\"unterminated\r\n"
         "\"Hex\"=hex:7f,0\r\n"
         "\"Esc\"=\"\\q\"\r\n"
         "\"Wrapped\"=hex:01,02,\\\r\n"
         "  03\r\n"
         "\"Good\"=dword:0000002a\r\n"
         "[HKEY_CURRENT_USER\\unterminated\r\n"
         "\"AfterBadHeader\"=dword:00000001\r\n"
         "\xFF\xFE\x00\x01 binary junk\r\n";
  RegistryFile registry(dir, codec);
  EXPECT_EQ(registry.readNumber(kKey, "Good"), 42u);
  // A backslash at the end of a line carries the bytes on to the next.
  EXPECT_EQ(registry.readBytes(kKey, "Wrapped"), (std::vector<uint8_t>{1, 2, 3}));
  // Asked for as every type, so that a value kept under the wrong type would not go unseen.
  for (const char* name : {"Orphan", "Foreign", "Bad", "Long", "Open", "Hex", "Esc", "AfterBadHeader"}) {
    EXPECT_EQ(registry.readNumber(kKey, name), std::nullopt) << name;
    EXPECT_EQ(registry.readString(kKey, name), std::nullopt) << name;
    EXPECT_EQ(registry.readBytes(kKey, name), std::nullopt) << name;
  }
}

TEST_F(RegistryFileTest, MissingFileMeansNoData) {
  RegistryFile registry(temp / "nowhere", codec);
  EXPECT_EQ(registry.readNumber(kKey, kFullScreen), std::nullopt);
  // Loading and reading create nothing; the directory waits for the first write.
  EXPECT_FALSE(std::filesystem::exists(temp / "nowhere"));
}

}  // namespace
}  // namespace vantor::platform

namespace vantor::platform {
namespace {

// Names and strings with bytes the file cannot hold as they are.
TEST_F(RegistryFileTest, EveryByteSurvivesAReload) {
  // The text %25 is part of the name here and must come back as three characters, not as one
  // percent sign.
  const std::string key = kKey + "\\line\nbreak\r\t%25" + std::string("\0", 1) + "\x7f";
  const std::string name = std::string("a\nb\rc\td\x01\x1f\x7f", 9) + std::string("\0", 1);
  const std::string text = "first line\nsecond line\r\n\ttabbed \\ \"quoted\"";
  // Two codes of one character: 0xED40 and 0xFA5C both read as U+7E8A.
  const std::string twins = "\xED\x40\xFA\x5C\x87\x90\x81\xE0";
  {
    RegistryFile registry(dir, codec);
    ASSERT_TRUE(registry.writeString(key, name, text));
    ASSERT_TRUE(registry.writeString(kKey, twins, twins));
    // Shows that the odd bytes before it did not spoil the lines that follow.
    ASSERT_TRUE(registry.writeNumber(kKey, "after", 7));
  }
  const std::string file = readFile(dir + "/registry.reg");
  // Line breaks and tabs inside names and strings must be escaped, as raw ones would split or
  // change a line.
  EXPECT_EQ(file.find('\r'), std::string::npos) << file;
  EXPECT_EQ(file.find('\t'), std::string::npos) << file;
  RegistryFile again(dir, codec);
  EXPECT_EQ(again.readString(key, name), text);
  EXPECT_EQ(again.readString(kKey, twins), twins);
  EXPECT_EQ(again.readNumber(kKey, "after"), 7u);
}

TEST(RegistryFormatTest, ReadingWhatWasWrittenGivesTheSameKeys) {
  Cp932Codec codec;
  // Spellings the writer need not use itself: a missing first line, a root in lower case, short
  // numbers, wrapped bytes and hex escapes.
  const std::string texts[] = {
      "REGEDIT4\n[HKEY_CURRENT_USER\\A%0aB]\n\"x\\x0ay\"=\"\\x0d\\x09\\x00\"\n",
      "[HKEY_CURRENT_USER\\k]\n\"\\xed\\x40\"=\"\\xfa\\x5c\\xed\"\n\"h\"=hex:01,\\\n 02,\\\n 03\n",
      "[hkey_current_user\\K]\n\"N\"=dword:1\n[HKEY_CURRENT_USER\\k]\n\"n\"=dword:2\n\"\"=\"\"\n",
      "[HKEY_CURRENT_USER\\100%25\\]]\n\"\\\\\"=\"\\\"\"\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The input is not in the writer's own form, so the comparison starts from the first parse.
    // Formatting the second parse must then give the same text again, which shows that repeated
    // saves do not drift.
    const RegistryKeys first = parseRegistry(text, codec);
    EXPECT_FALSE(first.empty());
    const std::string written = formatRegistry(first, codec);
    const RegistryKeys second = parseRegistry(written, codec);
    EXPECT_EQ(second, first) << written;
    EXPECT_EQ(formatRegistry(second, codec), written);
  }
  const RegistryKeys wrapped = parseRegistry(texts[1], codec);
  EXPECT_EQ(std::get<std::vector<uint8_t>>(wrapped.at("k").values.at("h").data), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(RegistryFileTest, TemporaryFilesOfAKilledWriterAreRemoved) {
  std::filesystem::create_directories(dir);
  // Leftovers are told by their ending of exactly six characters, as mkstemp makes them. Endings
  // of three or seven belong to something else and stay.
  for (const char* name : {".registry.reg.Ab3xYz", ".registry.reg.000000", ".registry.reg.tmp", "notes.txt",
                           ".registry.reg.Ab3xYz7"}) {
    std::ofstream(dir + "/" + name) << "left";
  }
  // Constructing the registry is enough to clear them away; nothing is written here.
  RegistryFile registry(dir, codec);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // The directory gives its entries in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".registry.reg.Ab3xYz7", ".registry.reg.tmp", "notes.txt"}));
}

// What is not a regular file of at most 16 MiB is not read and not
// written: the run has the defaults.
TEST_F(RegistryFileTest, OnlyARegularFileOfAtMost16MiBIsRead) {
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/registry.reg";
  struct Case {
    const char* what;
    // Returns nothing, as an ASSERT inside a function requires.
    std::function<void()> make;
    std::function<bool()> untouched;
  };
  // A valid entry followed by 16 MiB of filler, so the file is over the limit by the length of the
  // entry. Were even its start read, n would be 5.
  const std::string big = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quillmark\\Vantor35]\n\"n\"=dword:00000005\n" +
                          std::string(RegistryFile::kMaxFileBytes, ';');
  // A plain read would wait for a writer on the FIFO and find no end in /dev/zero, so the kind of
  // file has to be checked before its contents are read.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       [&] { return std::filesystem::is_fifo(path); }},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       [&] { return std::filesystem::is_symlink(path); }},
      {"a directory", [&] { std::filesystem::create_directory(path); },
       [&] { return std::filesystem::is_directory(path); }},
      {"larger than 16 MiB", [&] { std::ofstream(path, std::ios::binary) << big; },
       [&] { return std::filesystem::file_size(path) == big.size(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link itself and not what it points to, and a directory as well as a file.
    std::filesystem::remove_all(path);
    c.make();
    ::testing::internal::CaptureStderr();
    RegistryFile registry(dir, codec);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("defaults"), std::string::npos);
    EXPECT_FALSE(registry.writesFile());
    EXPECT_EQ(registry.readNumber(kKey, "n"), std::nullopt);
    // The write succeeds in memory although the file is left alone, so the program need not treat
    // this run differently.
    EXPECT_TRUE(registry.writeNumber(kKey, "n", 9));
    EXPECT_EQ(registry.readNumber(kKey, "n"), 9u) << "kept for the run";
    EXPECT_TRUE(c.untouched());
  }
  std::filesystem::remove_all(path);
  // Cut to exactly the limit, which is still allowed. The filler is one long line that is no entry
  // and gets skipped, so n is read as 5.
  std::ofstream(path, std::ios::binary) << big.substr(0, static_cast<size_t>(RegistryFile::kMaxFileBytes));
  RegistryFile justRight(dir, codec);
  EXPECT_TRUE(justRight.writesFile());
  EXPECT_EQ(justRight.readNumber(kKey, "n"), 5u);
}

}  // namespace
}  // namespace vantor::platform
