// make_cp932_table OUT.cpp: writes the Shift-JIS (code page 932) tables of
// the program as a C++ source, learned from the build machine's iconv, so
// that the program itself converts without iconv. Decoding: every single
// byte and every lead and trail pair to its code point. Encoding: for every
// code point decoded, the bytes iconv gives it (characters with two forms,
// the NEC and IBM extensions, take the one iconv chooses).
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "tools/cp932/iconv_once.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One conversion; empty when the input has no form in the target.
std::string convert(iconv_t cd, const std::string& input) {
  return vantor::tools::convertWithIconv(cd, input).value_or(std::string());
}

// The code point of UTF-8 text holding exactly one character, else kNone.
uint32_t onlyCodePoint(const std::string& s) {
  size_t at = 0;
  char32_t c;
  return vantor::platform::nextUtf8(s, at, c) && at == s.size() ? static_cast<uint32_t>(c) : kNone;
}

std::string utf8Of(uint32_t cp) {
  std::string out;
  vantor::platform::appendUtf8(out, static_cast<char32_t>(cp));
  return out;
}

void writeArray(FILE* out, const char* declaration, const std::vector<uint32_t>& values) {
  std::fprintf(out, "%s = {", declaration);
  for (size_t i = 0; i < values.size(); ++i) {
    std::fprintf(out, "%s0x%X,", i % 8 == 0 ? "\n    " : " ", values[i]);
  }
  std::fprintf(out, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cp932_table OUT.cpp\n");
    return 2;
  }
  iconv_t decode = iconv_open("UTF-8", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-8");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_cp932_table: the system's iconv cannot convert CP932\n");
    return 1;
  }
  std::vector<uint32_t> single(256, kNone);
  std::vector<uint32_t> pairs;  // per lead in order, 256 trails each
  std::vector<uint32_t> seen;
  auto learn = [&](const std::string& bytes) {
    const uint32_t cp = onlyCodePoint(convert(decode, bytes));
    if (cp != kNone) seen.push_back(cp);
    return cp;
  };
  for (unsigned b = 0; b < 256; ++b) {
    if (!isLead(b)) single[b] = learn(std::string(1, static_cast<char>(b)));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      pairs.push_back(isTrail(trail) ? learn(pair) : kNone);
    }
  }
  std::map<uint32_t, uint32_t> reverse;
  for (uint32_t cp : seen) {
    if (reverse.count(cp)) continue;
    const std::string sjis = convert(encode, utf8Of(cp));
    const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
    if (sjis.size() == 1) reverse[cp] = s[0];
    if (sjis.size() == 2) reverse[cp] = static_cast<uint32_t>(s[0] << 8 | s[1]);
  }
  iconv_close(encode);
  iconv_close(decode);

  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by make_cp932_table at build time from the system's CP932 conversion.\n");
  std::fprintf(out, "#include \"platform/cp932_table.h\"\n\nnamespace vantor::platform {\n\n");
  writeArray(out, "const uint32_t kCp932Single[256]", single);
  writeArray(out, "const uint32_t kCp932Pairs[kCp932Leads * 256]", pairs);
  std::vector<uint32_t> flat;
  for (const auto& [cp, sjis] : reverse) {
    flat.push_back(cp);
    flat.push_back(sjis);
  }
  std::fprintf(out, "const size_t kCp932ReverseCount = %zu;\n\n", reverse.size());
  writeArray(out, "const uint32_t kCp932Reverse[]", flat);
  std::fprintf(out, "}  // namespace vantor::platform\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
