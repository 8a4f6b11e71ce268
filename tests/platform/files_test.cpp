/*
 * Tests that an atomic write replaces a file completely and leaves nothing beside it, and that a
 * missing file or folder is reported and not thrown.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(FilesHelpers, WriteAtomicallyThenReadAll) {
  Cp932Codec codec;
  PosixFiles files(codec);
  testing::TempDir temp;
  const std::string path = temp / "save.bin";
  // Much longer than the second content, so bytes left over from it would show.
  const std::string first(100000, 'a');
  ASSERT_TRUE(files.writeAtomically(path, first));
  // The length is given because the data starts with a zero byte.
  ASSERT_TRUE(files.writeAtomically(path, std::string_view("\0\1\2", 3)));
  EXPECT_EQ(files.readAll(path), (std::vector<uint8_t>{0, 1, 2}));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
  EXPECT_EQ(files.readAll(temp / "missing"), std::nullopt);
  EXPECT_FALSE(files.writeAtomically(temp / "no/such/dir/file", "x"));
}

}  // namespace
}  // namespace vantor::platform
