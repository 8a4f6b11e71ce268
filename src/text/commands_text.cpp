// Message text and the text windows: 'R', 'T', 'A', 'H', 'B'.
#include "core/scenario_decoder.h"
#include "text/number_display.h"

namespace vantor::core {
namespace {

bool hasScreen(const graphics::GraphicsContext* context) { return context != nullptr && context->created(); }

text::TextSlot slotFrom(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t f) {
  return {x, y, static_cast<int32_t>(x) + w - 1, static_cast<int32_t>(y) + h - 1, f != 0};
}

uint16_t cut16(int32_t value) { return static_cast<uint16_t>(value); }

}  // namespace

void ScenarioDecoder::emptyCaptureTarget() {
  auto& strings = reader_.strings();
  if (captureIndex_ < strings.size()) strings[captureIndex_].clear();
}

void ScenarioDecoder::captureLineFeed() {
  if (captureOn_ && captureLineSplit_) ++captureIndex_;
}

void ScenarioDecoder::captureKeyWait() {
  if (!captureOn_) return;
  switch (captureMode_) {
    case 0:
      captureIndex_ = captureStart_;
      emptyCaptureTarget();
      break;
    case 1:
    case 2:
      for (int k = 0; k < captureMode_; ++k) {
        ++captureIndex_;
        emptyCaptureTarget();
      }
      break;
    default:
      break;
  }
}

bool ScenarioDecoder::commandR() {
  if (!hasScreen(graphics())) return false;
  messageWindow_.lineFeed();
  captureLineFeed();
  return true;
}

bool ScenarioDecoder::commandT() {
  const uint16_t x = reader_.evaluate();
  const uint16_t y = reader_.evaluate();
  if (reader_.overrun() || !hasScreen(graphics())) return false;
  messageWindow_.cursorX = x;
  messageWindow_.cursorY = y;
  messageWindow_.pageFull = false;
  return true;
}

// The key wait between two pages: the marker while waiting, then a fresh page.
bool ScenarioDecoder::commandA() {
  graphics::GraphicsContext* context = graphics();
  if (!hasScreen(context)) return false;
  text::KeyWaitMarker& marker = textFacet_.marker();
  if (!host_.textAdvance()) {
    const text::TextSlot& slot = messageWindow_.slot();
    marker.show(*context, slot.right - 16, slot.bottom - 16, messageWindow_.markerColour);
  }
  const bool waited = waitKeyWithRepeatGuard();
  marker.hide(*context);
  if (!waited) return false;
  messageWindow_.clearSlot(true);
  messageWindow_.resetCursor();
  captureKeyWait();
  return true;
}

bool ScenarioDecoder::commandH() {
  const uint8_t n = reader_.readByte();
  const uint16_t value = reader_.evaluate();
  if (reader_.overrun()) return false;
  pendingText_ += text::fullWidthNumber(n, value);
  return true;
}

bool ScenarioDecoder::readSlotQuery(uint8_t sub) {
  reader_.evaluate();  // names no slot: the current one is described
  VariableAddress a;
  VariableAddress b;
  if (sub < 30) {
    if (!reader_.readVariableWithEnd(true, a) || !reader_.readVariableWithEnd(true, b)) return false;
  } else {
    if (!reader_.readVariable(true, a)) return false;
    reader_.readByte();
    if (!reader_.readVariable(true, b)) return false;
    reader_.readByte();
  }
  if (reader_.overrun()) return false;
  const bool selection = sub % 10 == 1 || sub % 10 == 2;
  const text::TextSlot& slot = selection ? selectionWindow_.slot() : messageWindow_.slot();
  const bool corner = sub % 10 == 1 || sub % 10 == 3;
  reader_.variables().set(a, cut16(corner ? slot.left : slot.width()));
  reader_.variables().set(b, cut16(corner ? slot.top : slot.height()));
  return true;
}

bool ScenarioDecoder::commandB() {
  const uint8_t sub = reader_.readByte();
  if (reader_.overrun()) return false;
  switch (sub) {
    case 0: {
      const uint16_t m = reader_.evaluate();
      if (reader_.overrun() || !hasScreen(graphics())) return false;
      if (m == 0) {
        messageWindow_.clearSlot(true);
        messageWindow_.drawFrame(true);
        messageWindow_.resetCursor();
      } else if (m == 1) {
        messageWindow_.resetCursor();
      }
      return true;
    }
    case 1:
    case 3: {
      uint16_t e[6];
      for (auto& value : e) value = reader_.evaluate();
      if (reader_.overrun() || e[0] >= text::TextWindow::kSlots) return false;
      text::TextWindow& window = sub == 1 ? selectionWindow_ : static_cast<text::TextWindow&>(messageWindow_);
      window.slots[e[0]] = slotFrom(e[1], e[2], e[3], e[4], e[5]);
      return true;
    }
    case 2: {
      uint16_t e[6];
      for (auto& value : e) value = reader_.evaluate();
      if (reader_.overrun() || e[0] >= text::TextWindow::kSlots) return false;
      selectionWindow_.currentSlot = e[0];
      selectionWindow_.frameStyle = e[1];
      selectionWindow_.keepContents = 0;
      return true;
    }
    case 4: {
      uint16_t e[6];
      for (auto& value : e) value = reader_.evaluate();
      if (reader_.overrun() || e[0] >= text::TextWindow::kSlots) return false;
      messageWindow_.currentSlot = e[0];
      messageWindow_.keepContents = e[4];
      messageWindow_.frameStyle = e[1];
      if (e[5] == 0) return messageWindow_.openSlot(true);
      if (e[5] == 1) return messageWindow_.closeSlot(true);
      return false;
    }
    case 10:
    case 11: {
      VariableAddress a;
      VariableAddress b;
      if (!reader_.readVariableWithEnd(true, a) || !reader_.readVariableWithEnd(true, b)) return false;
      if (sub == 10) {
        reader_.variables().set(a, cut16(messageWindow_.cursorX));
        reader_.variables().set(b, cut16(messageWindow_.cursorY));
      } else {
        reader_.variables().set(a, cut16(selectionWindow_.currentSlot));
        reader_.variables().set(b, cut16(messageWindow_.currentSlot));
      }
      return true;
    }
    case 21: case 22: case 23: case 24:
    case 31: case 32: case 33: case 34:
      return readSlotQuery(sub);
    default:
      return false;
  }
}

}  // namespace vantor::core
