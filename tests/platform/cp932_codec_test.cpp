/*
 * Tests the conversion between CP932 bytes and UTF-8 in both directions, first with hand-picked
 * cases and then over whole code ranges. Decoding hands bytes it cannot map to an optional
 * handler, while encoding refuses the whole text with an empty optional. The sweeps use the
 * handler only as a flag for "this does not decode". The last test takes the system's iconv as the
 * reference and is skipped where iconv has no CP932.
 */
#include "platform/cp932_codec.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/utf8.h"
#include "tools/cp932/iconv_once.h"

namespace vantor::platform {
namespace {

// One codec is built on first use and shared by the tests, so they rely on its conversions leaving
// nothing behind.
Cp932Codec& codec() {
  static Cp932Codec instance;
  return instance;
}

struct DecodeCase {
  const char* name;
  std::string sjis;
  std::string utf8;
};

class CodecDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CodecDecode, ConvertsBothWays) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(codec().toUtf8(c.sjis), c.utf8);
  // An empty optional compares unequal to a string, so a refused encoding fails here too.
  EXPECT_EQ(codec().fromUtf8(c.utf8), c.sjis);
}

// In trail_5c the second byte of the pair has the value of a backslash and must not be read as
// one. The nul case builds its strings by length, because a literal would end at the zero byte and
// test an empty string.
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
  const std::string out = codec().toUtf8(c.sjis, [](std::string& text, uint8_t byte) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "<%02X>", byte);
    text += mark;
  });
  EXPECT_EQ(out, c.expected);
}

// Both bytes of an unassigned pair go to the handler, although 0x40 alone would be "@". A lead
// byte before a blank loses only itself: the blank is still decoded as text.
INSTANTIATE_TEST_SUITE_P(Cp932, CodecInvalid,
                         ::testing::Values(InvalidCase{"unassigned_pair", "a\x85\x40z", "a<85><40>z"},
                                           InvalidCase{"lead_at_end", "a\x82", "a<82>"},
                                           InvalidCase{"lead_before_blank", "\x82 x", "<82> x"},
                                           InvalidCase{"unmapped_single", "\x80\xA0\xFD", "<80><A0><FD>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, DropsInvalidBytesWithoutAHandler) { EXPECT_EQ(codec().toUtf8("a\x85\x40z"), "az"); }

// One character that cannot be encoded refuses the whole string; the "caf" before it is not
// returned.
TEST(Codec, RefusesTextWithoutShiftJisForm) {
  EXPECT_EQ(codec().fromUtf8("caf\xC3\xA9"), std::nullopt);  // é
  EXPECT_EQ(codec().fromUtf8("\xFF"), std::nullopt);          // not UTF-8
  EXPECT_EQ(codec().fromUtf8("\xC0\x80"), std::nullopt);      // overlong
}

TEST(Codec, EveryCharacterComesBackAsTheSameCharacter) {
  int pairs = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      bool bad = false;
      const std::string utf8 = codec().toUtf8(sjis, [&](std::string&, uint8_t) { bad = true; });
      if (bad) continue;
      ++pairs;
      auto back = codec().fromUtf8(utf8);
      ASSERT_TRUE(back.has_value()) << std::hex << lead << " " << trail;
      // Characters are compared and not bytes, since CP932 has more than one code for some
      // characters and encoding can give back only one of them.
      EXPECT_EQ(codec().toUtf8(*back), utf8);
    }
  }
  // Keeps the loop from passing merely because hardly any pair decoded.
  EXPECT_GT(pairs, 7000);
}

// The tables made at build time against the system's iconv, where it has
// CP932: every byte and every lead and trail decode as iconv decodes them,
// and every code point of the tables (and every other one of the Basic
// Multilingual Plane) encodes as iconv encodes it.
TEST(Codec, TheTablesAgreeWithIconvEverywhere) {
  iconv_t decode = iconv_open("UTF-8", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-8");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "the system's iconv has no CP932";
  }
  auto decodesAlike = [&](const std::string& sjis) {
    bool bad = false;
    const std::string ours = codec().toUtf8(sjis, [&](std::string&, uint8_t) { bad = true; });
    const auto theirs = tools::convertWithIconv(decode, sjis);
    // iconv's answers of more than one character are no table entry.
    size_t at = 0;
    char32_t c;
    // True only if iconv converted the bytes and the first character read uses up its whole
    // answer.
    const bool one = theirs && nextUtf8(*theirs, at, c) && at == theirs->size();
    // The two agree when both refuse, or when both give the same single character.
    return bad ? !one : one && ours == *theirs;
  };
  for (unsigned b = 0; b < 256; ++b) {
    // A lead byte is half a character on its own; the loop over pairs covers it.
    if (isSjisLead(static_cast<uint8_t>(b))) continue;
    EXPECT_TRUE(decodesAlike(std::string(1, static_cast<char>(b)))) << std::hex << b;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      // 0x7F is no trail byte in Shift-JIS.
      if (trail == 0x7F) continue;
      EXPECT_TRUE(decodesAlike({static_cast<char>(lead), static_cast<char>(trail)})) << std::hex << lead << " " << trail;
    }
  }
  int encoded = 0;
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp < 0xE000) continue;
    std::string utf8;
    appendUtf8(utf8, cp);
    const auto ours = codec().fromUtf8(utf8);
    auto theirs = tools::convertWithIconv(encode, utf8);
    // A code point iconv encodes but never decodes to (a one-way fallback
    // of its own) is not among the characters the tables know.
    if (theirs && tools::convertWithIconv(decode, *theirs) != utf8) theirs = std::nullopt;
    EXPECT_EQ(ours, theirs) << std::hex << static_cast<uint32_t>(cp);
    if (ours) ++encoded;
  }
  EXPECT_GT(encoded, 7000);
  iconv_close(encode);
  iconv_close(decode);
}

}  // namespace
}  // namespace vantor::platform
