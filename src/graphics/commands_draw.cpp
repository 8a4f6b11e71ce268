// Drawing on the screen: 'CB', 'CC', 'CF', 'CK' 0x01 to 0x03, 'CL', 'CM',
// 'CP', 'CS', 'CT', 'CU', 'CV' and 'CX' 0 to 5. 'CD' and 'CE' start
// transition effects (commands_transition.cpp).
#include <array>

#include "core/scenario_decoder.h"
#include "graphics/primitives.h"

namespace vantor::core {
namespace {

template <size_t N>
std::array<int, N> readExpressions(ScenarioReader& reader) {
  std::array<int, N> values{};
  for (int& value : values) value = reader.evaluate();
  return values;
}

}  // namespace

bool ScenarioDecoder::commandC() {
  uint8_t sub = reader_.readByte();
  if (reader_.overrun()) return false;
  graphics::GraphicsContext* context = graphics();
  bool drawable = context != nullptr && context->created();
  graphics::ScreenSurface* screen = drawable ? &context->screen() : nullptr;
  host::WindowHandle* window = drawable ? context->window() : nullptr;
  switch (sub) {
    case 'B': {
      auto [x, y, w, h, c] = readExpressions<5>(reader_);
      if (reader_.overrun()) return false;
      if (screen) graphics::drawBox(*screen, x, y, x + w - 1, y + h - 1, c, window);
      return true;
    }
    case 'C': {
      auto [sx, sy, w, h, dx, dy] = readExpressions<6>(reader_);
      if (reader_.overrun()) return false;
      if (screen) graphics::copyRect(*screen, dx, dy, sx, sy, w, h, window);
      return true;
    }
    case 'D':
      return transitionCommand(graphics::EffectTable::Transparent);
    case 'E':
      return transitionCommand(graphics::EffectTable::Opaque);
    case 'F': {
      auto [x, y, w, h, c] = readExpressions<5>(reader_);
      if (reader_.overrun()) return false;
      if (screen) graphics::fillBox(*screen, x, y, x + w - 1, y + h - 1, c, window);
      return true;
    }
    case 'K': {
      uint8_t kind = reader_.readByte();
      if (kind < 0x01 || kind > 0x03) return false;
      auto [x, y, w, h, e5, e6, e7, unused] = readExpressions<8>(reader_);
      (void)unused;
      if (reader_.overrun()) return false;
      if (!screen) return true;
      if (kind == 0x01) graphics::tintRect(*screen, x, y, w, h, e5, e6, window);
      if (kind == 0x02) graphics::checkerFill(*screen, x, y, w, h, e5, e6, e7, window);
      if (kind == 0x03) graphics::remapIndices(*screen, x, y, w, h, e5, e6, e7, window);
      return true;
    }
    case 'L': {
      auto [x1, y1, x2, y2, c] = readExpressions<5>(reader_);
      if (reader_.overrun()) return false;
      if (screen) graphics::drawLine(*screen, x1, y1, x2, y2, c, window);
      return true;
    }
    case 'M': {
      auto [sx, sy, sw, sh, dx, dy, dw, dh, f] = readExpressions<9>(reader_);
      if (reader_.overrun() || !screen) return false;
      return graphics::stretchCopy(*screen, dx, dy, dw, dh, sx, sy, sw, sh, f, window);
    }
    case 'P': {
      // What was read is not examined: an unreadable argument still fills
      // (the reader's overrun then ends the run).
      auto [x, y, c] = readExpressions<3>(reader_);
      if (screen) graphics::floodFill(*screen, x, y, c, window);
      return true;
    }
    case 'S': {
      auto [sx, sy, w, h, dx, dy, k] = readExpressions<7>(reader_);
      if (reader_.overrun()) return false;
      if (screen) graphics::keyedCopy(*screen, dx, dy, sx, sy, w, h, k, window);
      return true;
    }
    case 'T': {
      VariableAddress v;
      if (!reader_.readVariableWithEnd(true, v)) return false;
      auto [x, y] = readExpressions<2>(reader_);
      if (reader_.overrun()) return false;
      if (screen) {
        if (auto value = graphics::alphaValueAt(*screen, x, y)) reader_.variables().set(v, *value);
      }
      return true;
    }
    case 'U':
    case 'V': {
      auto [x, y, w, h, t, v] = readExpressions<6>(reader_);
      if (reader_.overrun()) return false;
      auto mode = sub == 'U' ? graphics::AlphaThresholdMode::AtMost : graphics::AlphaThresholdMode::AtLeast;
      if (screen) graphics::alphaThreshold(*screen, x, y, w, h, t, v, mode);
      return true;
    }
    case 'X': {
      // What was read is not examined; only the selector decides.
      int s = reader_.evaluate();
      if (s > 5) return false;
      auto [sx, sy, w, h, dx, dy, m] = readExpressions<7>(reader_);
      if (!screen) return true;
      if (s == 0) graphics::alphaCopy(*screen, dx, dy, sx, sy, w, h, window);
      if (s == 1) graphics::keyedCopy(*screen, dx, dy, sx, sy, w, h, m, window);
      if (s >= 2) graphics::moveAlpha(*screen, static_cast<graphics::AlphaMove>(s), sx, sy, w, h, dx, dy, m);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::core
