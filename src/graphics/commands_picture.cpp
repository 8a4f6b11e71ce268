// Pictures and their placement: 'G' 0x00, 'G' 0x01, 'GS', 'GX' and 'J' 0x00 to 0x04.
#include "graphics/commands_picture.h"

#include "script/variable_run.h"

namespace vantor::graphics {
namespace {

// Adds 1 to the variable the view counter names for picture n.
void countView(const ViewCounter& counter, script::VariableBank& variables, uint16_t n) {
  if (!counter.on) return;
  // Summed in 32 bits so that passing the page's end shows: 0xFFF0 + 0x20 is 0x10010 and is
  // dropped, where 16 bits would wrap to 0x0010 and count in the wrong variable.
  uint32_t index = uint32_t{counter.index} + n;
  if (index > 0xFFFF) return;  // beyond the variable page
  script::VariableAddress at{counter.page, static_cast<uint16_t>(index)};
  // The count wraps from 65535 to 0.
  variables.set(at, static_cast<uint16_t>(variables.get(at) + 1));
}

template <bool Keyed>
bool load(PictureContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t n = r.evaluate();
  uint16_t colour = Keyed ? r.evaluate() : 0;
  if (r.overrun()) return false;
  PictureOptions& options = c.pictures.options();
  // The options are shared by later pictures, so the flag is saved here and put back after
  // drawing; otherwise one listed picture would turn the palette off for those that follow.
  bool applyPalette = options.applyPalette;
  if (c.pictures.inNoPaletteList(n)) options.applyPalette = false;
  c.pictures.loadPicture(n);
  int transparency = kOpaque;
  // The depth belongs to the picture just loaded, so this has to follow loadPicture. An 8-bit
  // picture takes the low byte of the colour as its key; at other depths the colour is ignored and
  // the alpha is used.
  if (Keyed) transparency = c.pictures.pictureDepth() == 8 ? (colour & 0xFF) : kAlphaBlend;
  c.pictures.drawPicture(c.screens.context(), transparency, true);
  options.applyPalette = applyPalette;
  countView(c.pictures.viewCounter(), r.variables(), n);
  return true;
}

bool size(PictureContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t n = r.evaluate();
  script::VariableAddress v;
  if (!r.readVariableWithEnd(true, v) || r.overrun()) return false;
  archive::PictureInfo info = c.pictures.pictureInfo(n);
  const int32_t values[] = {info.x, info.y, info.width, info.height};
  script::VariableRun(r.variables(), v, 4).store(values, 4);
  return true;
}

bool masked(PictureContext& c) {
  script::ScenarioReader& r = c.reader;
  uint16_t a = r.evaluate();
  uint16_t b = r.evaluate();
  if (r.overrun()) return false;
  c.pictures.loadPictureWithMask(a, b);
  c.pictures.drawPicture(c.screens.context(), kAlphaBlend, true);
  // The view is counted for a; the mask picture b is not counted.
  countView(c.pictures.viewCounter(), r.variables(), a);
  return true;
}

// 'J' 0 to 3: one-shot (0, 1) or standing (2, 3), absolute (even) or relative (odd).
template <uint8_t Sub>
bool place(PictureContext& c) {
  uint16_t x = c.reader.evaluate();
  uint16_t y = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  // Mode 1 is absolute and 2 relative; 0, passed by endPlacement, switches placement off. Sub 3
  // gives mode 2 and goes to setStanding.
  uint8_t mode = Sub % 2 == 0 ? 1 : 2;
  if (Sub <= 0x01) {
    c.pictures.setOneShot(mode, x, y);
  } else {
    c.pictures.setStanding(mode, x, y);
  }
  return true;
}

bool endPlacement(PictureContext& c) {
  c.pictures.setStanding(0, 0, 0);
  return true;
}

using R = script::Rows<PictureContext>;
// The template argument of place repeats the row's second code and has to match it, since the
// handler picks its mode from the argument.
constexpr script::CommandForm kRows[] = {
    R::form<&load<false>>('G', 0x00, "e", "load picture n and draw it opaque; count a view"),
    R::form<&load<true>>('G', 0x01, "ee", "load picture n and draw it with key colour c (8-bit pictures) or its alpha; count a view"),
    R::form<&size>('G', 'S', "eV", "v..v+3 = x, y, width, height of picture n (placement applied)"),
    R::form<&masked>('G', 'X', "ee", "draw picture a blended through picture b as its alpha plane; count a view"),
    R::form<&place<0x00>>('J', 0x00, "ee", "the next picture loaded goes to x, y"),
    R::form<&place<0x01>>('J', 0x01, "ee", "the next picture loaded moves by x, y"),
    R::form<&place<0x02>>('J', 0x02, "ee", "every following picture goes to x, y"),
    R::form<&place<0x03>>('J', 0x03, "ee", "every following picture moves by x, y"),
    R::form<&endPlacement>('J', 0x04, "", "end the standing placement"),
};

}  // namespace

script::FamilyRows<PictureContext> pictureRows() { return {kRows}; }

}  // namespace vantor::graphics
