// A window area of the game screen made of 256 numbered rectangles
// (slots), one of them current, with a text cursor, colours and
// decorations: the message window, and the base of the selection window.
// There is no line wrapping: the scenario breaks lines itself, and text
// that runs past the slot's right edge is drawn beyond it.
//
// Every operation works on the screen owner's current GraphicsContext and
// fails (false) when there is none. Interpreter thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/screen_owner.h"
#include "platform/clock.h"
#include "text/text_facet.h"

namespace vantor::text {

// Inclusive bounds.
struct TextSlot {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool saveBackground = false;

  int32_t width() const { return right - left + 1; }
  int32_t height() const { return bottom - top + 1; }
};

// The decoration kinds of `TextWindow::decoration` (0, 5 and 9 draw no
// extra copies; values above 10 draw nothing extra).
enum Decoration : uint8_t {
  kShadowBelow = 1,
  kShadowRight = 2,
  kShadowBelowRight = 3,
  kOutline = 4,
  kBoldRight = 6,
  kBoldBelow = 7,
  kBoldBoth = 8,
  kUnderline = 9,
  kWideOutline = 10,
};

inline constexpr int kTextSlots = 256;

// The fields of a text window, with their values at construction.
struct TextWindowFields {
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  uint8_t textColour = 255;
  uint8_t fillColour = 0;
  uint8_t frameColour = 255;
  uint8_t markerColour = 255;
  uint8_t backgroundLevel = 255;  // 0 see-through, 255 opaque, between: blend strength
  uint8_t decoration = 0;
  uint8_t decorationColour = 255;
  bool halfWidth = false;
  int32_t fontSize = 16;
  int32_t lineSpacing = 2;
  int32_t charDelay = 0;  // ms between characters
  bool delayEnabled = true;
  int32_t frameStyle = 0;
  int32_t keepContents = 0;
  bool clearAfterMenu = true;
  bool pageFull = false;
  bool pageCheck = true;
  int32_t currentSlot = 1;
  std::array<TextSlot, kTextSlots> slots{};
};

class TextWindow : public TextWindowFields {
 public:
  static constexpr int kSlots = kTextSlots;
  static constexpr int kFrameWidth = 7;

  TextWindow(graphics::ScreenOwner& screens, graphics::TextWindowSlot which, TextFacet& facet, platform::Clock& clock);
  virtual ~TextWindow() = default;
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  // Every field as at construction, and no background saved yet (the
  // window of a game started anew).
  void resetFields();

  // Every slot becomes `slot`; slot 1 current; frame off; contents kept.
  void setAllSlots(const TextSlot& slot);

  TextSlot& slot() { return slots[static_cast<size_t>(currentSlot & 0xFF)]; }
  const TextSlot& slot() const { return slots[static_cast<size_t>(currentSlot & 0xFF)]; }

  // cursor = (slot left, slot top + lineSpacing); pageFull cleared.
  void resetCursor();
  // Resets the cursor, saves what the slot covers (when the slot asks),
  // clears it unless keepContents, frames it.
  bool openSlot(bool present);
  // Puts back what the slot covered, when it saved it (nothing is put
  // back before the window's first save).
  bool closeSlot(bool present);
  // By backgroundLevel: 0 restores the saved background, 255 fills with
  // fillColour, other values restore and tint with fillColour.
  bool clearSlot(bool present);
  // The seven frame lines around the slot when frameStyle is 1.
  bool drawFrame(bool present);
  // The painted area: the slot, enlarged by 7 pixels with the frame.
  bool presentSlot();
  // Converts the text (half- or full-width), then draws it decorated at the
  // cursor, a character at a time with charDelay between them when the
  // delay is on. The converted text is appended to `printed` when given.
  bool printText(std::string_view sjis, bool present, std::string* printed = nullptr);
  // 'R': the next line; sets pageFull when another line would not fit.
  void lineFeed();

  // The painted area of the current slot (right and bottom exclusive).
  graphics::Rect paintedArea() const;
  graphics::GraphicsContext* context() { return screens_.context(); }
  graphics::Surface* backgroundCopy() { return screens_.backgroundCopy(which_); }
  TextFacet& facet() { return facet_; }

 private:
  bool usable();
  // One decorated run at the cursor; the cursor moves by its advance.
  void drawDecoratedRun(graphics::GraphicsContext& context, std::string_view run, bool present);
  void restoreFromCopy(graphics::GraphicsContext& context, int x, int y, int w, int h);

  graphics::ScreenOwner& screens_;
  graphics::TextWindowSlot which_;
  bool backgroundSaved_ = false;  // openSlot has saved into backgroundCopy
  TextFacet& facet_;
  platform::Clock& clock_;
};

}  // namespace vantor::text
