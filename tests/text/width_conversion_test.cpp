#include "text/width_conversion.h"

#include <gtest/gtest.h>

#include "text/number_display.h"

namespace vantor::text {
namespace {

struct Case {
  const char* input;
  const char* full;
  const char* half;
};

// Shift-JIS bytes: ｱ B1, あ 82A0, ア 8341, ｧ A7, ァ 8340, ガ 834B (voiced),
// 。 8142 / A1, ｰ B0 / ー 815B, ｦ A6 / ヲ 8392, ﾝ DD / ン 8393, ﾞ DE.
const Case kCases[] = {
    {"\xB1", "\x82\xA0", "\xB1"},                         // half-width katakana: hiragana / itself
    {"\x83\x41", "\x83\x41", "\xB1"},                     // full-width ア
    {"\x83\x40", "\x83\x40", "\xA7"},                     // small ァ
    {"\x83\x4B", "\x83\x4B", "\x83\x4B"},                 // voiced ガ stays
    {"\x82\xA0", "\x82\xA0", "\x82\xA0"},                 // hiragana stays
    {"\xA1\xB0\xA6\xDD", "\x81\x42\x81\x5B\x82\xF0\x82\xF1", "\xA1\xB0\xA6\xDD"},
    {"\x81\x42\x81\x5B\x83\x92\x83\x93", "\x81\x42\x81\x5B\x83\x92\x83\x93", "\xA1\xB0\xA6\xDD"},
    {"\xDE\xDF", "\xDE\xDF", "\xDE\xDF"},                 // voicing marks stay
    {"a 1", "a\x81\x40" "1", "a 1"},                      // blank to the full-width blank
    {"\x82\x60\x82\x50\x81\x40", "\x82\x60\x82\x50\x81\x40", "A1 "},  // Ａ１　
    {"\x81\x8F\x81\x50\x81\x66\x81\x68", "\x81\x8F\x81\x50\x81\x66\x81\x68", "\\~'\""},  // ￥￣’”
    {"\x88\x9F", "\x88\x9F", "\x88\x9F"},                 // kanji stays
    {"\x82", "\x82", "\x82"},                             // a lone lead byte at the end
};

TEST(WidthConversionTest, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(toFullWidth(c.input), c.full) << c.input;
    EXPECT_EQ(toHalfWidth(c.input), c.half) << c.input;
  }
}

TEST(NumberDisplayTest, PadsAndCuts) {
  EXPECT_EQ(fullWidthNumber(5, 42), "\x81\x40\x81\x40\x81\x40\x82\x53\x82\x51");
  EXPECT_EQ(fullWidthNumber(1, 42), "\x82\x51");
  EXPECT_EQ(fullWidthNumber(0, 0), "\x82\x4F");
  EXPECT_EQ(fullWidthNumber(0, 65535), "\x82\x55\x82\x54\x82\x54\x82\x52\x82\x54");
}

}  // namespace
}  // namespace vantor::text
