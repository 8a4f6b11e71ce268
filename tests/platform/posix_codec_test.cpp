/*
 * Converts between Shift-JIS, in its code page 932 form, and UTF-8 and checks both directions.
 * Decoding carries on past invalid bytes and gives each one to a handler, or drops it if there is
 * none; encoding is all or nothing and gives no value if one character has no form.
 */
#include "platform/posix/codec.h"

#include <gtest/gtest.h>

namespace vantor::platform {
namespace {

// Shared by the tests, so a conversion that met invalid input must not disturb the next one.
IconvCodec& codec() {
  static IconvCodec instance;
  return instance;
}

struct DecodeCase {
  const char* name;
  std::string sjis;
  std::string utf8;
};

class CodecDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CodecDecode, ConvertsBothWays) {
  ASSERT_TRUE(codec().valid());
  const DecodeCase& c = GetParam();
  EXPECT_EQ(codec().toUtf8(c.sjis), c.utf8);
  EXPECT_EQ(codec().fromUtf8(c.utf8), c.sjis);
}

// Both directions must match byte for byte. 0x8160 becomes U+FF5E, as code page 932 has it, and
// the 0x5C that ends 83 5C belongs to the character and is no backslash. The NUL case gives a
// length, because a plain literal would end there.
INSTANTIATE_TEST_SUITE_P(Cp932, CodecDecode,
                         ::testing::Values(DecodeCase{"ascii", "Abc 09", "Abc 09"},
                                           DecodeCase{"backslash", "\x5c", "\\"},
                                           DecodeCase{"wave_dash", "\x81\x60", "\xEF\xBD\x9E"},
                                           DecodeCase{"halfwidth_katakana", "\xCC\xD9\xBD", "\xEF\xBE\x8C\xEF\xBE\x99\xEF\xBD\xBD"},
                                           DecodeCase{"hiragana", "\x82\xA0", "\xE3\x81\x82"},
                                           DecodeCase{"trail_5c", "\x83\x5C", "\xE3\x82\xBD"},
                                           DecodeCase{"nul", std::string(1, '\0'), std::string(1, '\0')}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* name;
  std::string sjis;
  std::string expected;  // invalid bytes shown as <HH>
};

class CodecInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(CodecInvalid, HandsEveryInvalidByteToTheHandler) {
  const InvalidCase& c = GetParam();
  // The handler may append to the text decoded so far, so its marks land where the bad bytes
  // stood.
  const std::string out = codec().toUtf8(c.sjis, [](std::string& text, uint8_t byte) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "<%02X>", byte);
    text += mark;
  });
  EXPECT_EQ(out, c.expected);
}

// 85 40 is a well-formed pair without a character, so both bytes are reported, even though 0x40
// alone would be an at sign. A blank cannot be a second byte, so there only the lead is bad and
// the blank is kept.
INSTANTIATE_TEST_SUITE_P(Cp932, CodecInvalid,
                         ::testing::Values(InvalidCase{"unassigned_pair", "a\x85\x40z", "a<85><40>z"},
                                           InvalidCase{"lead_at_end", "a\x82", "a<82>"},
                                           InvalidCase{"lead_before_blank", "\x82 x", "<82> x"},
                                           InvalidCase{"unmapped_single", "\x80\xA0\xFD", "<80><A0><FD>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, DropsInvalidBytesWithoutAHandler) { EXPECT_EQ(codec().toUtf8("a\x85\x40z"), "az"); }

TEST(Codec, RefusesTextWithoutShiftJisForm) {
  EXPECT_EQ(codec().fromUtf8("caf\xC3\xA9"), std::nullopt);  // é
  EXPECT_EQ(codec().fromUtf8("\xFF"), std::nullopt);          // not UTF-8
  EXPECT_EQ(codec().fromUtf8("\xC0\x80"), std::nullopt);      // overlong
}

// Compares characters and not bytes, since some characters have two codes and encoding can return
// only one of them.
TEST(Codec, EveryCharacterComesBackAsTheSameCharacter) {
  int pairs = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      bool bad = false;
      // The handler only notes that the pair has no character; such pairs are skipped.
      const std::string utf8 = codec().toUtf8(sjis, [&](std::string&, uint8_t) { bad = true; });
      if (bad) continue;
      ++pairs;
      auto back = codec().fromUtf8(utf8);
      ASSERT_TRUE(back.has_value()) << std::hex << lead << " " << trail;
      EXPECT_EQ(codec().toUtf8(*back), utf8);
    }
  }
  // Guards against a pass in which nearly all pairs were skipped.
  EXPECT_GT(pairs, 7000);
}

}  // namespace
}  // namespace vantor::platform
