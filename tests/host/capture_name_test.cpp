// The capture's proposed names: the first free one of QUCG0000.BMP on,
// in upper-case hexadecimal.
#include "host/capture_name.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "tests/support/run_program.h"

namespace vantor::host {
namespace {

// Checks how a capture's file name is built from prefix, number and extension, and how the first
// unused name is found by trying the numbers upwards against the files on disk.
TEST(CaptureNameTest, TheNumbersAreFourUpperCaseHexadecimalDigits) {
  EXPECT_EQ(captureFileName("QUCG", 0, "BMP"), "QUCG0000.BMP");
  EXPECT_EQ(captureFileName("QUCG", 10, "BMP"), "QUCG000A.BMP");
  EXPECT_EQ(captureFileName("QUCG", 0xFFFE, "BMP"), "QUCGFFFE.BMP");
}

// The last case is too long by one byte: 253 + 4 digits + the dot + 3 = 261.
TEST(CaptureNameTest, TheFirstNameNoFileHasIsProposed) {
  testing::TempDir dir;
  platform::Cp932Codec codec;
  platform::PosixFiles files(codec);
  // The proposal is given no folder and looks in the current directory, so the test moves into an
  // empty one and must move back at the end.
  const std::string current = files.currentDirectory();
  ASSERT_TRUE(files.changeDirectory(dir.path().string()));
  EXPECT_EQ(proposeCaptureName(files, "QUCG", "BMP").value_or(""), "QUCG0000.BMP");
  std::ofstream(dir / "QUCG0000.BMP") << "x";
  std::ofstream(dir / "QUCG0001.BMP") << "x";
  EXPECT_EQ(proposeCaptureName(files, "QUCG", "BMP").value_or(""), "QUCG0002.BMP");
  for (int i = 2; i <= 9; ++i) std::ofstream(dir / captureFileName("QUCG", static_cast<unsigned>(i), "BMP")) << "x";
  EXPECT_EQ(proposeCaptureName(files, "QUCG", "BMP").value_or(""), "QUCG000A.BMP");
  // A name past the system's 260 bytes is never proposed.
  EXPECT_FALSE(proposeCaptureName(files, std::string(253, 'Q'), "BMP").has_value());
  files.changeDirectory(current);
}

}  // namespace
}  // namespace vantor::host
