/*
 * Runs the qrc command-line tool inside the test process and checks its exit status, its printed
 * output and the files it writes. For each test the fixture writes a small archive of two volumes,
 * which the tests list, extract and pack again. Status 0 means success, 1 a failed operation and 2
 * wrong usage.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless_platform.h"
#include "tests/archive/volume_files.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

using testing::entry;

// The strings are all in place before their pointers are taken, because a later insert could move
// them. The closing nullptr is not counted: {"list", "a"} gives argc 3.
int qrc(std::vector<std::string> args) {
  args.insert(args.begin(), "qrc");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return runQrc(static_cast<int>(args.size()), argv.data());
}

class QrcToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive::VolumeSet set;
    // The entries cover a gap in the numbers (2 to 9), both volumes, extra header bytes and an
    // entry with no data.
    set.volumeCount = 2;
    set.entries = {entry(1, 1, 1, "page one", "\x01\x02"), entry(2, 2, 2, std::string(300, 'w')),
                   entry(9, 2, 1, "")};
    std::filesystem::create_directories(dir() / "in");
    testing::writeVolumeFiles(dir() / "in", set);
  }
  std::filesystem::path dir() const { return env.temp(); }
  std::string volume(char letter) const { return (dir() / "in" / (std::string(1, letter) + "DISK.QRC")).string(); }

  testing::HeadlessPlatform env;
};

TEST_F(QrcToolTest, ListShowsEveryEntry) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(qrc({"list", volume('A'), volume('B')}), 0);
  // Entry 1 has an 8-byte header plus its two extra bytes, hence 10; the others have no extra
  // bytes and show 8.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "entry\tvolume\tsize\theader\n1\t1\t8\t10\n2\t2\t300\t8\n9\t2\t0\t8\n");
}

TEST_F(QrcToolTest, PackOfAnExtractGivesTheSameVolumes) {
  const auto out = dir() / "out";
  ASSERT_EQ(qrc({"extract", (dir() / "x").string(), volume('A'), volume('B')}), 0);
  EXPECT_EQ(testing::readFile(dir() / "x" / "0001.bin"), testing::bytesOf("page one"));
  // An entry without data still gets a file.
  EXPECT_TRUE(std::filesystem::exists(dir() / "x" / "0009.bin"));
  const auto manifest = testing::readFile(dir() / "x" / "manifest.txt");
  EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("entry 1 volume 1 index 1 header 0102\n"),
            std::string::npos);
  ASSERT_EQ(qrc({"pack", (dir() / "x").string(), out.string()}), 0);
  // Compares whole volumes byte for byte, so headers and layout must survive the round trip as
  // well as the contents.
  EXPECT_EQ(testing::readFile(out / "ADISK.QRC"), testing::readFile(volume('A')));
  EXPECT_EQ(testing::readFile(out / "BDISK.QRC"), testing::readFile(volume('B')));
}

TEST_F(QrcToolTest, ExitStatusTellsUsageFromFailure) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qrc({}), 2);
  EXPECT_EQ(qrc({"frob"}), 2);
  EXPECT_EQ(qrc({"list"}), 2);
  EXPECT_EQ(qrc({"pack", "only-one"}), 2);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(qrc({"extract", "--help"}), 0);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("usage"), std::string::npos);
  EXPECT_EQ(qrc({"list", (dir() / "missing.QRC").string()}), 1);
  EXPECT_EQ(qrc({"list", volume('A')}), 1) << "entries of volume 2 are missing";
  EXPECT_EQ(qrc({"pack", (dir() / "nothing").string(), (dir() / "o").string()}), 1);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(QrcToolTest, AManifestCannotWriteOutsideTheOutputFolder) {
  const auto x = dir() / "x";
  ASSERT_EQ(qrc({"extract", x.string(), volume('A'), volume('B')}), 0);
  // Seen from the output folder `o`, "../escape.QRC" would land directly in dir(), which is where
  // the last check looks.
  testing::writeFile(x / "manifest.txt", testing::bytesOf("volume 1 ../escape.QRC\nentry 1 volume 1 index 1 header -\n"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qrc({"pack", x.string(), (dir() / "o").string()}), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(dir() / "escape.QRC"));
}

}  // namespace
}  // namespace vantor::tools
