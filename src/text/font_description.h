// The engine's logical font record: what the font is made from. It
// survives the re-creation of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantor::text {

// "ＭＳ ゴシック" and "ＭＳ 明朝", the two faces the system commands choose.
inline constexpr std::string_view kGothicFaceName = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
inline constexpr std::string_view kMinchoFaceName = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

struct FontDescription {
  static constexpr size_t kFaceNameSize = 32;

  int32_t height = 16;  // pixels: the em and the cell height
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 700;  // 600 and above draw emboldened
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 128;  // Shift-JIS
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 1;  // fixed pitch
  std::array<char, kFaceNameSize> faceName{};  // Shift-JIS, zero-terminated

  // The start-up font: 16 pixels, weight 700, "ＭＳ ゴシック".
  static FontDescription standard() {
    FontDescription description;
    for (size_t i = 0; i < kGothicFaceName.size(); ++i) description.faceName[i] = kGothicFaceName[i];
    return description;
  }
  std::string_view face() const {
    size_t length = 0;
    while (length < kFaceNameSize && faceName[length] != 0) ++length;
    return {faceName.data(), length};
  }
};

}  // namespace vantor::text
