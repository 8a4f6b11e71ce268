// The palette and its fades: 'PC', 'PD', 'PF', 'PG', 'PN', 'PP', 'PS', 'PT', 'PW'.
#include <algorithm>
#include <array>
#include <vector>

#include "graphics/commands_palette.h"
#include "graphics/graphics_context.h"
#include "script/variable_run.h"

namespace vantor::graphics {
namespace {

// A colour of a 16-bit pixel widened to 8 bits a channel.
std::array<uint16_t, 3> widened(uint16_t pixel) {
  // Red is the top 5 bits, green the middle 6, blue the low 5.
  const uint16_t r = pixel >> 11 & 0x1F;
  const uint16_t g = pixel >> 5 & 0x3F;
  const uint16_t b = pixel & 0x1F;
  // Each channel's top bits are repeated in the low bits the shift leaves empty, so full intensity
  // reaches 255: a 5-bit 31 gives 248 | 7 = 255, and a 6-bit 32 gives 128 | 2 = 130.
  return {static_cast<uint16_t>(r << 3 | r >> 2), static_cast<uint16_t>(g << 2 | g >> 4),
          static_cast<uint16_t>(b << 3 | b >> 2)};
}

ScreenSurface* screenOf(PaletteContext& c) {
  GraphicsContext* context = c.screens.context();
  return context != nullptr && context->created() ? &context->screen() : nullptr;
}

// Replaces the three flags together: a value of 5 sets applyPalette and drawToScreen and clears
// processFlag. Higher bits are ignored, and a read past the end changes nothing.
bool options(PaletteContext& c) {
  const uint16_t f = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  PictureOptions& options = c.pictures.options();
  options.applyPalette = (f & 0x04) != 0;
  options.processFlag = (f & 0x02) != 0;
  options.drawToScreen = (f & 0x01) != 0;
  return true;
}

bool brightness(PaletteContext& c) {
  const uint16_t v = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // Only the low byte is kept, so 300 is stored as 44.
  c.pictures.options().brightness = static_cast<uint8_t>(v);
  return true;
}

// The fade itself: the thread runs while input is polled; a quitting run
// stops it, and with a key argument a key does too.
bool runFade(PaletteContext& c, FadeKind kind, uint32_t durationMs, bool withKey, uint16_t key) {
  GraphicsContext* context = c.screens.context();
  // Without a created screen this keeps its initial state, and the forms with a key still set
  // their result from it.
  script::PollResult polled;
  if (context && context->created()) {
    ScreenFader& fader = context->fader();
    fader.startFade(c.sync, c.clock, context->window(), kind, durationMs);
    // The key argument is a switch here: its value is not compared with the key pressed, and with
    // 0 no key cuts the fade short.
    polled = script::pollUntil(c.input, [&] { return fader.fadeFinished(); }, withKey && key != 0);
    // The stop comes before the return below, or a quitting run would leave the fade thread going.
    if (polled.end != script::PollEnd::Done) fader.stopFade();
    if (polled.end == script::PollEnd::Quit) return false;
  }
  if (withKey) c.reader.setResult(polled.lastKeys);
  return true;
}

template <bool White>
bool fade(PaletteContext& c) {
  const uint8_t form = c.reader.readByte();
  if (c.reader.overrun() || form > 3) return false;
  const bool withKey = form >= 2;
  const uint16_t n = c.reader.evaluate();
  // Forms 0 and 1 carry no key expression; reading one there would consume bytes of whatever
  // follows.
  const uint16_t k = withKey ? c.reader.evaluate() : 0;
  // 'PF' starts its fade whatever the reading gave.
  if (White && c.reader.overrun()) return false;
  const bool out = (form & 1) != 0;
  // Gives 0 for black out, 1 for black in, 2 for white out and 3 for white in, so the enumerators
  // of FadeKind have to keep these values.
  const auto kind = static_cast<FadeKind>((White ? 2 : 0) + (out ? 0 : 1));
  // Multiplying before dividing loses less: n = 1 gives 266 ms, n = 3 gives 800. The largest n
  // makes 52,428,000 before the division, which fits 32 bits.
  return runFade(c, kind, uint32_t{n} * 800 / 3, withKey, k);
}

bool getColours(PaletteContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t start = r.evaluate();
  const uint16_t count = r.evaluate();
  if (r.overrun()) return false;
  // These zeros are what the variables receive when there is no context.
  std::vector<uint32_t> colours(count, 0);
  if (GraphicsContext* context = c.screens.context()) context->paletteAccess().getColours(colours.data(), count, start);
  std::vector<uint16_t> values(static_cast<size_t>(count) * 3);
  for (size_t i = 0; i < count; ++i) {
    // Red sits in the low byte of an entry: 0x00332211 is stored as 0x11, 0x22, 0x33.
    values[3 * i] = colours[i] & 0xFF;
    values[3 * i + 1] = colours[i] >> 8 & 0xFF;
    values[3 * i + 2] = colours[i] >> 16 & 0xFF;
  }
  script::VariableRun(r.variables(), v, static_cast<uint32_t>(values.size()))
      .store(values.data(), static_cast<uint32_t>(values.size()));
  return true;
}

bool noPalette(PaletteContext& c) {
  const uint16_t n = c.reader.evaluate();
  // A picture already listed is not added again; 'G' 0x00 and 0x01 look the list up.
  if (!c.reader.overrun() && !c.pictures.inNoPaletteList(n)) c.pictures.addToNoPaletteList(n);
  return true;
}

bool putColours(PaletteContext& c) {
  script::ScenarioReader& r = c.reader;
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v)) return false;
  const uint16_t start = r.evaluate();
  const uint16_t count = r.evaluate();
  if (r.overrun()) return false;
  // Clamps the run to the 256 entries: start 250 with count 10 leaves 6. Testing start first keeps
  // the unsigned subtraction from wrapping.
  const uint32_t used = start < 256 ? std::min<uint32_t>(count, 256u - start) : 0;
  const script::VariableRun run(r.variables(), v, 3 * used);
  std::vector<uint32_t> colours(used);
  for (uint32_t i = 0; i < used; ++i) {
    const uint32_t red = run.get(3 * i) & 0xFF;
    const uint32_t green = run.get(3 * i + 1) & 0xFF;
    const uint32_t blue = run.get(3 * i + 2) & 0xFF;
    colours[i] = red | green << 8 | blue << 16;
  }
  GraphicsContext* context = c.screens.context();
  if (context && used > 0) context->paletteAccess().setColours(colours.data(), static_cast<int>(used), start);
  return true;
}

bool setColour(PaletteContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint16_t i = r.evaluate();
  const uint16_t red = r.evaluate();
  const uint16_t green = r.evaluate();
  const uint16_t blue = r.evaluate();
  if (r.overrun()) return false;
  if (GraphicsContext* context = c.screens.context()) {
    // The index wraps, so 257 sets entry 1, while 'PP' drops entries beyond 255.
    context->paletteAccess().setColourByte(i & 0xFF, (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16);
  }
  return true;
}

bool readPixel(PaletteContext& c) {
  script::ScenarioReader& r = c.reader;
  const uint8_t form = r.readByte();
  if (r.overrun()) return false;
  if (form > 2) return true;
  const int outputs = form == 0 ? 1 : form == 1 ? 3 : 2;
  std::array<script::VariableAddress, 3> targets{};
  for (int o = 0; o < outputs; ++o) {
    if (!r.readVariableWithEnd(true, targets[static_cast<size_t>(o)])) return false;
  }
  const uint16_t x = r.evaluate();
  const uint16_t y = r.evaluate();
  if (r.overrun()) return false;
  // Stays in place for a point off the screen and for a depth the form does not handle.
  std::array<uint16_t, 3> values{0xFFFF, 0xFFFF, 0xFFFF};
  ScreenSurface* screen = screenOf(c);
  const bool inside = screen && x < screen->width() && y < screen->height();
  if (inside) {
    const uint8_t* at = screen->pixelAddress(x, y);
    const int depth = screen->depth();
    // The low byte comes first. The second byte is read only at 16 bits, as an 8-bit pixel has
    // just one.
    const uint16_t pixel = static_cast<uint16_t>(at[0] | (depth == 16 ? at[1] << 8 : 0));
    if (form == 0 && depth == 8) values[0] = at[0];
    if (form == 1 && depth == 16) values = widened(pixel);
    // 24-bit pixels are stored blue, green, red.
    if (form == 1 && depth == 24) values = {at[2], at[1], at[0]};
    if (form == 2 && depth == 16) values = {static_cast<uint16_t>(pixel >> 8), static_cast<uint16_t>(pixel & 0xFF), 0};
  }
  for (int o = 0; o < outputs; ++o) r.variables().set(targets[static_cast<size_t>(o)], values[static_cast<size_t>(o)]);
  return true;
}

using R = script::Rows<PaletteContext>;
// The operand letters mirror what the handlers read: e an expression, V a variable, k the
// selecting byte. A selected row lists the operands for one value of that byte, so rows and reads
// must change together.
constexpr script::CommandForm kRows[] = {
    R::form<&options>('P', 'C', "e", "picture options: bit 2 apply the palette, bit 1 process, bit 0 draw to the screen"),
    R::form<&brightness>('P', 'D', "e", "picture brightness = v & 0xFF"),
    R::form<&getColours>('P', 'G', "Vee", "v.. = red, green, blue of count palette entries from start"),
    R::form<&noPalette>('P', 'N', "e", "draw picture n without its palette from now on"),
    R::form<&putColours>('P', 'P', "Vee", "count palette entries from start = red, green, blue from v.."),
    R::form<&setColour>('P', 'S', "eeee", "palette entry i = r, g, b"),
    R::form<&fade<false>>('P', 'F', "k", "black fades: 0 in, 1 out (n); 2 in, 3 out (n, key k cancels)"),
    R::selected('P', 'F', "e", "fade in from black over n × 800 / 3 ms", 0),
    R::selected('P', 'F', "e", "fade out to black over n × 800 / 3 ms", 1),
    R::selected('P', 'F', "ee", "fade in from black over n × 800 / 3 ms; keys k cancel", 2),
    R::selected('P', 'F', "ee", "fade out to black over n × 800 / 3 ms; keys k cancel", 3),
    R::form<&fade<true>>('P', 'W', "k", "white fades: 0 in, 1 out (n); 2 in, 3 out (n, key k cancels)"),
    R::selected('P', 'W', "e", "fade in from white over n × 800 / 3 ms", 0),
    R::selected('P', 'W', "e", "fade out to white over n × 800 / 3 ms", 1),
    R::selected('P', 'W', "ee", "fade in from white over n × 800 / 3 ms; keys k cancel", 2),
    R::selected('P', 'W', "ee", "fade out to white over n × 800 / 3 ms; keys k cancel", 3),
    R::form<&readPixel>('P', 'T', "k", "read a screen pixel: 0 palette index, 1 red/green/blue, 2 high/low byte of a 16-bit pixel"),
    R::selected('P', 'T', "Vee", "v = palette index at x, y (8-bit screens; else 0xFFFF)", 0),
    R::selected('P', 'T', "VVVee", "vr, vg, vb = the channels of the pixel at x, y (else 0xFFFF)", 1),
    R::selected('P', 'T', "VVee", "vh, vl = high and low byte of the 16-bit pixel at x, y (else 0xFFFF)", 2),
};

}  // namespace

script::FamilyRows<PaletteContext> paletteRows() { return {kRows}; }

}  // namespace vantor::graphics
