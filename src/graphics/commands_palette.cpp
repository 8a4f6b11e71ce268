// The palette and its fades: 'PC', 'PD', 'PF', 'PG', 'PN', 'PP', 'PS', 'PT', 'PW'.
#include <algorithm>
#include <array>

#include "core/scenario_decoder.h"

namespace vantor::core {
namespace {

// How many values fit on v's page from v on (the run never passes the page's end).
uint32_t roomFrom(const VariableBank& variables, VariableAddress v) {
  const uint32_t size = std::min<uint32_t>(variables.page(v.page).count(), 65536);
  return size > v.index ? size - v.index : 0;
}

void storeRun(VariableBank& variables, VariableAddress v, const uint16_t* values, uint32_t count) {
  const uint32_t stored = std::min(count, roomFrom(variables, v));
  for (uint32_t k = 0; k < stored; ++k) variables.set({v.page, static_cast<uint16_t>(v.index + k)}, values[k]);
}

uint16_t valueAt(const VariableBank& variables, VariableAddress v, uint32_t k) {
  return k < roomFrom(variables, v) ? variables.get({v.page, static_cast<uint16_t>(v.index + k)}) : 0;
}

// A colour of a 16-bit pixel widened to 8 bits a channel.
std::array<uint16_t, 3> widened(uint16_t pixel) {
  const uint16_t r = pixel >> 11 & 0x1F;
  const uint16_t g = pixel >> 5 & 0x3F;
  const uint16_t b = pixel & 0x1F;
  return {static_cast<uint16_t>(r << 3 | r >> 2), static_cast<uint16_t>(g << 2 | g >> 4),
          static_cast<uint16_t>(b << 3 | b >> 2)};
}

}  // namespace

bool ScenarioDecoder::commandP() {
  const uint8_t sub = reader_.readByte();
  if (reader_.overrun()) return false;
  graphics::GraphicsContext* context = graphics();
  graphics::ScreenSurface* screen = context != nullptr && context->created() ? &context->screen() : nullptr;
  switch (sub) {
    case 'C': {
      const uint16_t f = reader_.evaluate();
      if (reader_.overrun()) return false;
      graphics::PictureOptions& options = pictures_.options();
      options.applyPalette = (f & 0x04) != 0;
      options.processFlag = (f & 0x02) != 0;
      options.drawToScreen = (f & 0x01) != 0;
      return true;
    }
    case 'D': {
      const uint16_t v = reader_.evaluate();
      if (reader_.overrun()) return false;
      pictures_.options().brightness = static_cast<uint8_t>(v);
      return true;
    }
    case 'F':
    case 'W': {
      const bool white = sub == 'W';
      const uint8_t form = reader_.readByte();
      if (reader_.overrun() || form > 3) return false;
      const bool withKey = form >= 2;
      const uint16_t n = reader_.evaluate();
      const uint16_t k = withKey ? reader_.evaluate() : 0;
      // 'PF' starts its fade whatever the reading gave.
      if (white && reader_.overrun()) return false;
      const bool out = (form & 1) != 0;
      const auto kind = static_cast<graphics::FadeKind>((white ? 2 : 0) + (out ? 0 : 1));
      return fadeCommand(kind, uint32_t{n} * 800 / 3, withKey, k);
    }
    case 'G': {
      VariableAddress v;
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const uint16_t start = reader_.evaluate();
      const uint16_t count = reader_.evaluate();
      if (reader_.overrun()) return false;
      std::vector<uint32_t> colours(count, 0);
      if (context) context->paletteAccess().getColours(colours.data(), count, start);
      std::vector<uint16_t> values(static_cast<size_t>(count) * 3);
      for (size_t i = 0; i < count; ++i) {
        values[3 * i] = colours[i] & 0xFF;
        values[3 * i + 1] = colours[i] >> 8 & 0xFF;
        values[3 * i + 2] = colours[i] >> 16 & 0xFF;
      }
      storeRun(reader_.variables(), v, values.data(), static_cast<uint32_t>(values.size()));
      return true;
    }
    case 'N': {
      const uint16_t n = reader_.evaluate();
      if (!reader_.overrun() && !pictures_.inNoPaletteList(n)) pictures_.addToNoPaletteList(n);
      return true;
    }
    case 'P': {
      VariableAddress v;
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const uint16_t start = reader_.evaluate();
      const uint16_t count = reader_.evaluate();
      if (reader_.overrun()) return false;
      const uint32_t used = start < 256 ? std::min<uint32_t>(count, 256u - start) : 0;
      std::vector<uint32_t> colours(used);
      for (uint32_t i = 0; i < used; ++i) {
        const uint32_t red = valueAt(reader_.variables(), v, 3 * i) & 0xFF;
        const uint32_t green = valueAt(reader_.variables(), v, 3 * i + 1) & 0xFF;
        const uint32_t blue = valueAt(reader_.variables(), v, 3 * i + 2) & 0xFF;
        colours[i] = red | green << 8 | blue << 16;
      }
      if (context && used > 0) context->paletteAccess().setColours(colours.data(), static_cast<int>(used), start);
      return true;
    }
    case 'S': {
      const uint16_t i = reader_.evaluate();
      const uint16_t r = reader_.evaluate();
      const uint16_t g = reader_.evaluate();
      const uint16_t b = reader_.evaluate();
      if (reader_.overrun()) return false;
      if (context) context->paletteAccess().setColourByte(i & 0xFF, (r & 0xFFu) | (g & 0xFFu) << 8 | (b & 0xFFu) << 16);
      return true;
    }
    case 'T': {
      const uint8_t form = reader_.readByte();
      if (reader_.overrun()) return false;
      if (form > 2) return true;
      const int outputs = form == 0 ? 1 : form == 1 ? 3 : 2;
      std::array<VariableAddress, 3> targets{};
      for (int o = 0; o < outputs; ++o) {
        if (!reader_.readVariableWithEnd(true, targets[static_cast<size_t>(o)])) return false;
      }
      const uint16_t x = reader_.evaluate();
      const uint16_t y = reader_.evaluate();
      if (reader_.overrun()) return false;
      std::array<uint16_t, 3> values{0xFFFF, 0xFFFF, 0xFFFF};
      const bool inside = screen && x < screen->width() && y < screen->height();
      if (inside) {
        const uint8_t* at = screen->pixelAddress(x, y);
        const int depth = screen->depth();
        const uint16_t pixel = static_cast<uint16_t>(at[0] | (depth == 16 ? at[1] << 8 : 0));
        if (form == 0 && depth == 8) values[0] = at[0];
        if (form == 1 && depth == 16) values = widened(pixel);
        if (form == 1 && depth == 24) values = {at[2], at[1], at[0]};
        if (form == 2 && depth == 16) values = {static_cast<uint16_t>(pixel >> 8), static_cast<uint16_t>(pixel & 0xFF), 0};
      }
      for (int o = 0; o < outputs; ++o) {
        reader_.variables().set(targets[static_cast<size_t>(o)], values[static_cast<size_t>(o)]);
      }
      return true;
    }
    default:
      return false;
  }
}

bool ScenarioDecoder::fadeCommand(graphics::FadeKind kind, uint32_t durationMs, bool withKey, uint16_t key) {
  graphics::GraphicsContext* context = graphics();
  uint16_t mask = 0;
  if (context && context->created()) {
    graphics::ScreenFader& fader = context->fader();
    fader.startFade(platform_.sync, platform_.clock, context->window(), kind, durationMs);
    while (!fader.fadeFinished()) {
      if (!input_.pollAll(mask)) {
        fader.stopFade();
        return false;
      }
      if (withKey && key != 0 && mask != 0) {
        fader.stopFade();
        break;
      }
    }
  }
  if (withKey) reader_.setResult(mask);
  return true;
}

}  // namespace vantor::core
