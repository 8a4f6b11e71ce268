// Shift-JIS text in the end state's JSON strings.
#include "core/end_state.h"

#include <gtest/gtest.h>

#include "tests/core/decoder_fixture.h"

namespace vantor::testing {
namespace {

TEST(EndStateTextTest, ConvertsEscapesAndMarksBytesThatDoNotConvert) {
  DecoderFixture f;
  platform::TextCodec& codec = f.platform().codec;
  struct Case {
    std::string sjis;
    std::string json;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\x82\xa0", "\xe3\x81\x82"},     // あ
      {"a\"b\\c\n", "a\\\"b\\\\c\\n"},  // JSON's own escapes
      {"\x01" "A", "\\u0001A"},         // a control byte is text, not a mark
      {"\x85\x40" "A", "\\u0085\\u0040A"},  // a pair with no Unicode form, byte by byte
  };
  for (const auto& c : cases) EXPECT_EQ(core::sjisJsonContent(codec, c.sjis), c.json) << c.sjis;
}

}  // namespace
}  // namespace vantor::testing
