// Pictures and their placement: 'G' 0x00, 'G' 0x01, 'GS', 'GX' and 'J' 0x00 to 0x04.
#include "core/scenario_decoder.h"

namespace vantor::core {
namespace {

// Adds 1 to the variable the view counter names for picture n.
void countView(const graphics::ViewCounter& counter, VariableBank& variables, uint16_t n) {
  if (!counter.on) return;
  uint32_t index = uint32_t{counter.index} + n;
  if (index > 0xFFFF) return;  // beyond the variable page
  VariableAddress at{counter.page, static_cast<uint16_t>(index)};
  variables.set(at, static_cast<uint16_t>(variables.get(at) + 1));
}

}  // namespace

bool ScenarioDecoder::commandG() {
  uint8_t sub = reader_.readByte();
  switch (sub) {
    case 0x00:
    case 0x01: {
      uint16_t n = reader_.evaluate();
      uint16_t c = sub == 0x01 ? reader_.evaluate() : 0;
      if (reader_.overrun()) return false;
      graphics::PictureOptions& options = pictures_.options();
      bool applyPalette = options.applyPalette;
      if (pictures_.inNoPaletteList(n)) options.applyPalette = false;
      pictures_.loadPicture(n);
      int transparency = graphics::kOpaque;
      if (sub == 0x01) transparency = pictures_.pictureDepth() == 8 ? (c & 0xFF) : graphics::kAlphaBlend;
      pictures_.drawPicture(graphics(), transparency, true);
      options.applyPalette = applyPalette;
      countView(pictures_.viewCounter(), reader_.variables(), n);
      return true;
    }
    case 'S': {
      uint16_t n = reader_.evaluate();
      VariableAddress v;
      if (!reader_.readVariableWithEnd(true, v) || reader_.overrun()) return false;
      archive::PictureInfo info = pictures_.pictureInfo(n);
      const int32_t values[] = {info.x, info.y, info.width, info.height};
      for (uint32_t k = 0; k < 4; ++k) {
        uint32_t index = uint32_t{v.index} + k;
        if (index > 0xFFFF) break;
        reader_.variables().set({v.page, static_cast<uint16_t>(index)}, static_cast<uint16_t>(values[k]));
      }
      return true;
    }
    case 'X': {
      uint16_t a = reader_.evaluate();
      uint16_t b = reader_.evaluate();
      if (reader_.overrun()) return false;
      pictures_.loadPictureWithMask(a, b);
      pictures_.drawPicture(graphics(), graphics::kAlphaBlend, true);
      countView(pictures_.viewCounter(), reader_.variables(), a);
      return true;
    }
    default:
      return false;
  }
}

bool ScenarioDecoder::commandJ() {
  uint8_t sub = reader_.readByte();
  if (reader_.overrun()) return false;
  if (sub == 0x04) {
    pictures_.setStanding(0, 0, 0);
    return true;
  }
  if (sub > 0x03) return false;
  uint16_t x = reader_.evaluate();
  uint16_t y = reader_.evaluate();
  if (reader_.overrun()) return false;
  uint8_t mode = sub % 2 == 0 ? 1 : 2;
  if (sub <= 0x01) {
    pictures_.setOneShot(mode, x, y);
  } else {
    pictures_.setStanding(mode, x, y);
  }
  return true;
}

}  // namespace vantor::core
