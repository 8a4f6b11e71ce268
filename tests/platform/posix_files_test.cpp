/*
 * Checks how PosixFiles turns game paths, in Shift-JIS with backslashes and in any case, into the
 * names that are really on disk, and how it opens, reads and lists files. The fixture builds a
 * small tree of mixed-case names in a temporary directory. Resolving goes part by part: each is
 * matched against the disk, and what has no match stays as it was asked for. Opening takes a
 * native path and gives null on failure.
 */
#include "platform/posix/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/cp932_codec.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    std::filesystem::create_directories(temp / "Data/SubDir");
    std::ofstream(temp / "Data/SubDir/File.TXT") << "x";
    // On disk the name is UTF-8, while the game asks for it in Shift-JIS, so a match needs the
    // codec as well as the folding of case.
    std::ofstream(temp / "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.Dat") << "y";  // ソフト.Dat
  }
  // Declared before files, which is built on it.
  Cp932Codec codec;
  PosixFiles files{codec};
  testing::TempDir temp;
};

struct ResolveCase {
  const char* name;
  std::string game;      // Shift-JIS, relative to the temporary directory
  std::string expected;  // relative to the temporary directory
};

class ResolveGameName : public PosixFilesTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveGameName, MatchesEachPartIgnoringCase) {
  const ResolveCase& c = GetParam();
  // Absolute form.
  const std::string base = temp.path();
  // The base is already a native path with slashes, so the full name mixes both separators.
  EXPECT_EQ(files.resolveGameName(base + "\\" + c.game), base + "/" + c.expected);
  // Relative form, from inside the directory.
  const std::string before = files.currentDirectory();
  ASSERT_TRUE(files.changeDirectory(base));
  const std::string relative = files.resolveGameName(c.game);
  // The current directory belongs to the whole process, so it is put back before the result is
  // checked.
  ASSERT_TRUE(files.changeDirectory(before));
  EXPECT_EQ(relative, c.expected);
  // Relative to a directory given by its native path.
  EXPECT_EQ(files.resolveGameNameIn(base, c.game), base + "/" + c.expected);
}

// Doubled separators become one, but a trailing one is kept. The Shift-JIS name has 0x5C as the
// second byte of a character, where a split by bytes would cut it in two. After a missing part
// there is nothing left to match against, so FILE.txt keeps its case although a File.TXT exists
// elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveGameName,
    ::testing::Values(ResolveCase{"exact", "Data\\SubDir\\File.TXT", "Data/SubDir/File.TXT"},
                      ResolveCase{"folded", "DATA\\subdir\\file.txt", "Data/SubDir/File.TXT"},
                      ResolveCase{"slashes", "data/SUBDIR\\\\file.txt", "Data/SubDir/File.TXT"},
                      ResolveCase{"shift_jis_with_5c_trail", "\x83\x5C\x83\x74\x83\x67.DAT",
                                  "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.Dat"},
                      ResolveCase{"exact_doubled_separators", "Data\\\\SubDir/File.TXT", "Data/SubDir/File.TXT"},
                      ResolveCase{"exact_trailing_separator", "Data\\SubDir\\", "Data/SubDir/"},
                      ResolveCase{"dot_parts_kept", "Data\\.\\SubDir\\..\\subdir\\FILE.txt",
                                  "Data/./SubDir/../SubDir/File.TXT"},
                      ResolveCase{"missing_part_kept", "data\\Missing\\FILE.txt", "Data/Missing/FILE.txt"},
                      ResolveCase{"invalid_bytes_kept", "data\\\x85\x40", "Data/\x85\x40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixFilesTest, PrivateTempDirectoryIsOursAlone) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  EXPECT_EQ(files.tempPath(), temp.path().string() + "/");
  const std::string a = files.makePrivateTempDirectory("QuillVantor_DATA");
  const std::string b = files.makePrivateTempDirectory("QuillVantor_DATA");
  // Restored before the assertions, because a failing ASSERT leaves the test and would leave
  // TMPDIR changed for the tests after it.
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // What follows the dot makes the two names differ.
  EXPECT_EQ(a.rfind(temp.path().string() + "/QuillVantor_DATA.", 0), 0u) << a;
  struct stat info;
  // Does not follow links, so a link to a directory would not pass.
  ASSERT_EQ(::lstat(a.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
  // A name that leads out of the temporary directory is refused with an empty string.
  EXPECT_EQ(files.makePrivateTempDirectory("../escape"), "");
}

TEST_F(PosixFilesTest, OpensFilesButNotDirectories) {
  // POSIX lets a directory be opened for reading, so a null here needs a check of its own in
  // open().
  EXPECT_EQ(files.open(temp / "Data", OpenMode::Read), nullptr);
  EXPECT_EQ(files.open(temp / "absent", OpenMode::Read), nullptr);
  auto file = files.open(temp / "new.bin", OpenMode::Write);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->write("abcdef", 6), 6u);
  EXPECT_TRUE(file->seek(2));
  // A refused seek leaves the position where it was, at 2.
  EXPECT_FALSE(file->seek(-1));
  EXPECT_EQ(file->tell(), 2);
  EXPECT_EQ(file->size(), 6);
  // Reads at an offset: within the file, cut by its end, past it, before it.
  auto reader = files.open(temp / "new.bin", OpenMode::Read);
  ASSERT_NE(reader, nullptr);
  char part[8] = {};
  EXPECT_EQ(reader->readAt(1, part, 3), 3u);
  EXPECT_EQ(std::string(part, 3), "bcd");
  // Only bytes 4 and 5 are left, so a request for 8 gives 2.
  EXPECT_EQ(reader->readAt(4, part, 8), 2u);
  EXPECT_EQ(std::string(part, 2), "ef");
  EXPECT_EQ(reader->readAt(6, part, 1), 0u);
  EXPECT_EQ(reader->readAt(-1, part, 1), 0u);
  EXPECT_EQ(files.open(temp / "new.bin", OpenMode::CreateNew), nullptr);
  EXPECT_TRUE(files.freeSpace(temp.path()).has_value());
  auto names = files.list(temp / "Data");
  EXPECT_EQ(names, std::vector<std::string>{"SubDir"});
}

// The reading-and-writing modes: what each does to a file that is there
// ("old") and to a name that is not, and that the file reads back.
TEST_F(PosixFilesTest, ReadWriteModes) {
  struct Case {
    OpenMode mode;
    bool opensExisting;
    int64_t sizeAfterOpen;  // of the existing file
    bool opensMissing;
  };
  // The size in the ReadWriteNew row is not compared, as that mode does not open an existing file.
  const Case cases[] = {
      {OpenMode::ReadWrite, true, 3, false},
      {OpenMode::ReadWriteNew, false, 3, true},
      {OpenMode::ReadWriteTruncate, true, 0, true},
      {OpenMode::ReadWriteCreate, true, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const std::string old = temp / "old.bin";
    const std::string missing = temp / "missing.bin";
    // Each mode starts from the same state: one file of three bytes and one name that is free.
    std::filesystem::remove(old);
    std::filesystem::remove(missing);
    // The handle is a temporary and closes at the end of the statement, before the file is opened
    // again.
    files.open(old, OpenMode::Write)->write("abc", 3);
    auto existing = files.open(old, c.mode);
    EXPECT_EQ(existing != nullptr, c.opensExisting);
    if (existing) { EXPECT_EQ(existing->size(), c.sizeAfterOpen); }
    // A refused open must not have cut the file.
    if (!existing) { EXPECT_EQ(files.readAll(old)->size(), 3u); }
    auto created = files.open(missing, c.mode);
    ASSERT_EQ(created != nullptr, c.opensMissing);
    if (!created) continue;
    EXPECT_EQ(created->write("xy", 2), 2u);
    // The write left the position at 2, so reading back needs the seek.
    ASSERT_TRUE(created->seek(0));
    char back[2] = {};
    EXPECT_EQ(created->read(back, 2), 2u);
    EXPECT_EQ(std::string(back, 2), "xy");
  }
}

}  // namespace
}  // namespace vantor::platform
