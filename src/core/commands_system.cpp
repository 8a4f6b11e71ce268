// System commands: 'Z' (window and font settings, random numbers, clocks
// and timers, debug boxes, machine facts, the end of the run) and 'Y'
// (message-window reset, clearing variables, timed waits, random numbers).
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/messages.h"
#include "core/scenario_decoder.h"
#include "text/font_description.h"

namespace vantor::core {
namespace {

// "文字列ﾃﾞﾊﾞｯｸﾞ - %s" and "数値ﾃﾞﾊﾞｯｸﾞ - %s", filled with the product text.
constexpr const char* kStringDebugCaption = "\x95\xb6\x8e\x9a\x97\xf1\xc3\xde\xca\xde\xaf\xb8\xde - ";
constexpr const char* kNumberDebugCaption = "\x90\x94\x92l\xc3\xde\xca\xde\xaf\xb8\xde - ";
// "Ｗｉｎｄｏｗｓ"
constexpr const char* kSystemName = "\x82v\x82\x89\x82\x8e\x82\x84\x82\x8f\x82\x97\x82\x93";

constexpr uint32_t kKiB = 1024;
constexpr uint64_t kFactLimitKiB = 64 * 1024;  // 64 MiB

// KiB when below 64 MiB, else 65 535 (also when the system cannot say).
uint16_t kibibytesOrMax(std::optional<uint64_t> bytes) {
  if (!bytes) return 0xFFFF;
  const uint64_t kib = *bytes / kKiB;
  return kib < kFactLimitKiB ? static_cast<uint16_t>(kib) : 0xFFFF;
}

}  // namespace

void ScenarioDecoder::storeValues(VariableAddress v, std::initializer_list<uint32_t> values) {
  // A run that would pass the end of v's page stores what fits.
  const uint32_t size = std::min<uint32_t>(reader_.variables().page(v.page).count(), 65536);
  uint32_t k = 0;
  for (uint32_t value : values) {
    if (v.index + k >= size) break;
    reader_.variables().set({v.page, static_cast<uint16_t>(v.index + k)}, static_cast<uint16_t>(value));
    ++k;
  }
}

bool ScenarioDecoder::commandZ() {
  const uint8_t sub = reader_.readByte();
  VariableAddress v;
  switch (sub) {
    case 'A': {
      const uint8_t b = reader_.readByte();
      const uint16_t value = reader_.evaluate();
      if (b == 0) {
        messageWindow_.decoration = selectionWindow_.decoration = static_cast<uint8_t>(value);
      } else if (b == 1) {
        messageWindow_.decorationColour = selectionWindow_.decorationColour = static_cast<uint8_t>(value);
      } else if (b == 3 && value <= 1) {
        messageWindow_.pageCheck = value == 1;
      }
      return true;
    }
    case 'B':
      textFacet_.setWeight(reader_.evaluate() * 100);
      return true;
    case 'C': {
      const uint16_t item = reader_.evaluate();
      const uint16_t value = reader_.evaluate();
      return settingColour(item, value);
    }
    case 'D': return debugBox(reader_.readByte());
    case 'E': {
      const bool on = reader_.evaluate() != 0;
      messageWindow_.clearAfterMenu = selectionWindow_.clearAfterMenu = on;
      return true;
    }
    case 'F': {
      const uint16_t value = reader_.evaluate();
      if (value <= 1) selectionWindow_.fixedHeight = value == 1;
      if (value == 2 || value == 3) selectionWindow_.fixedWidth = value == 2;
      return true;
    }
    case 'G':
      if (!reader_.readVariableWithEnd(true, v)) return false;
      pictures_.viewCounter() = {true, v.page, v.index};
      return true;
    case 'H': {
      const bool on = reader_.evaluate() != 0;
      messageWindow_.halfWidth = selectionWindow_.halfWidth = on;
      return true;
    }
    case 'I': {
      const uint16_t n = reader_.evaluate();
      const uint16_t f = reader_.evaluate();
      input_.setReleaseBit(n, f != 0);
      return true;
    }
    case 'K': {
      reader_.evaluate();
      reader_.evaluate();
      std::string ignored;
      reader_.readStringArgument(ignored);
      return true;
    }
    case 'L': messageWindow_.lineSpacing = reader_.evaluate(); return true;
    case 'M': messageWindow_.fontSize = reader_.evaluate(); return true;
    case 'R': {
      const uint16_t n = reader_.evaluate();
      if (!reader_.readVariable(true, v)) return false;
      reader_.readByte();
      reader_.variables().set(v, random_.upTo(n));
      return true;
    }
    case 'S': selectionWindow_.fontSize = reader_.evaluate(); return true;
    case 'T': return clockCommand(reader_.readByte());
    case 'W': {
      const uint16_t value = reader_.evaluate();
      if (value > 255) messageWindow_.charDelay = (value - 256) * 10;
      if (value == 1) messageWindow_.delayEnabled = false;
      if (value == 2) messageWindow_.delayEnabled = true;
      return true;
    }
    case 'Z': return machineFact(reader_.readByte());
    default: return false;
  }
}

bool ScenarioDecoder::settingColour(uint16_t item, uint16_t value) {
  const auto colour = static_cast<uint8_t>(value);
  switch (item) {
    case 0:
      if (auto* context = graphics()) context->pictureDrawer().setBankOverride(colour);
      return true;
    case 1: messageWindow_.textColour = colour; return true;
    case 2: selectionWindow_.textColour = colour; return true;
    case 3: selectionWindow_.frameColour = colour; return true;
    case 4: selectionWindow_.fillColour = colour; return true;
    case 5: messageWindow_.frameColour = colour; return true;
    case 6: messageWindow_.fillColour = colour; return true;
    case 7: messageWindow_.markerColour = colour; return true;
    case 8:
    case 9: return true;
    case 10: selectionWindow_.highlightStyle = value; return true;
    case 11: unusedSetting_ = value; return true;
    case 13: messageWindow_.backgroundLevel = colour; return true;
    case 14: selectionWindow_.backgroundLevel = colour; return true;
    default: return false;
  }
}

bool ScenarioDecoder::debugBox(uint8_t b) {
  VariableAddress v;
  switch (b) {
    case 0:
    case 1: reader_.evaluate(); return true;
    case 2: {
      const uint16_t n = reader_.evaluate();
      const auto& strings = reader_.strings();
      const std::string text = n < strings.size() ? strings[n] : std::string();
      platform_.dialogs.messageBox(text, std::string(kStringDebugCaption) + kProductText, platform::BoxButtons::Ok);
      return true;
    }
    case 3: {
      const uint16_t n = reader_.evaluate();
      platform_.dialogs.messageBox(std::to_string(n), std::string(kNumberDebugCaption) + kProductText,
                                   platform::BoxButtons::Ok);
      return true;
    }
    case 4:
      if (!reader_.readVariable(true, v)) return false;
      reader_.readByte();
      reader_.variables().set(v, 0);
      return true;
    default: return false;
  }
}

bool ScenarioDecoder::clockCommand(uint8_t b) {
  VariableAddress v;
  const uint32_t now = platform_.clock.ticks();
  auto storeElapsed = [&](uint32_t value) {
    if (!reader_.readVariable(true, v)) return false;
    reader_.readByte();
    reader_.variables().set(v, static_cast<uint16_t>(value));
    return true;
  };
  const uint32_t elapsed = timers_.sinceBase(now);
  switch (b) {
    case 0: {
      if (!reader_.readVariable(true, v)) return false;
      reader_.readByte();
      const platform::LocalTime t = platform_.clock.localTime();
      storeValues(v, {static_cast<uint32_t>(t.year), static_cast<uint32_t>(t.month), static_cast<uint32_t>(t.day),
                      static_cast<uint32_t>(t.hour), static_cast<uint32_t>(t.minute), static_cast<uint32_t>(t.second),
                      static_cast<uint32_t>(t.weekday)});
      return true;
    }
    case 1: timers_.setBase(now, reader_.evaluate()); return true;
    case 2: return storeElapsed(elapsed / 100);
    case 3: return storeElapsed(elapsed * 3 / 100);
    case 4: return storeElapsed(elapsed * 3 / 50);
    case 5: return storeElapsed(elapsed / 10);
    case 10: {
      const uint16_t n = reader_.evaluate();
      const uint16_t d = reader_.evaluate();
      const uint16_t s = reader_.evaluate();
      timers_.setTimer(now, n, d, s);
      return true;
    }
    case 11: {
      const uint16_t n = reader_.evaluate();
      return storeElapsed(timers_.read(now, n));
    }
    case 20:
      platform_.clock.sleep(static_cast<uint32_t>(reader_.evaluate()) * 10);
      return true;
    default: return false;
  }
}

bool ScenarioDecoder::machineFact(uint8_t b) {
  VariableAddress v;
  auto screenFacts = [this](bool visible) {
    uint32_t w = 0, h = 0, depth = 0;
    if (const auto* context = graphics()) {
      const auto& screen = context->screen();
      w = static_cast<uint32_t>(visible ? screen.visibleRect().width() : screen.width());
      h = static_cast<uint32_t>(visible ? screen.visibleRect().height() : screen.height());
      depth = static_cast<uint32_t>(screen.depth());
    }
    storeValues({0, 0}, {w, h, depth});
  };
  switch (b) {
    case 0:
      if (reader_.evaluate() == 1) input_.idleUntilQuit();
      return false;
    case 1:
      if (!reader_.readVariableWithEnd(true, v)) return false;
      reader_.variables().set(v, 1);
      return true;
    case 2: {
      const uint16_t n = reader_.evaluate();
      auto& strings = reader_.strings();
      if (n < strings.size()) strings[n] = kSystemName;
      return true;
    }
    case 3: {
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const platform::Size desktop = platform_.window.desktopSize();
      storeValues(v, {static_cast<uint32_t>(desktop.width), static_cast<uint32_t>(desktop.height),
                   static_cast<uint32_t>(platform_.window.desktopDepth())});
      return true;
    }
    case 4: reader_.evaluate(); screenFacts(false); return true;
    case 5: reader_.evaluate(); screenFacts(true); return true;
    case 6: reader_.evaluate(); return true;
    case 7:
      if (!reader_.readVariableWithEnd(true, v)) return false;
      reader_.variables().set(v, kibibytesOrMax(platform_.files.freeSpace(platform_.files.currentDirectory())));
      return true;
    case 8:
      if (!reader_.readVariableWithEnd(true, v)) return false;
      reader_.variables().set(v, kibibytesOrMax(platform_.process.availableMemory()));
      return true;
    case 9:
      if (!reader_.readVariableWithEnd(true, v)) return false;
      storeValues(v, {static_cast<uint32_t>(desktopAtStart_.width), static_cast<uint32_t>(desktopAtStart_.height),
                   static_cast<uint32_t>(desktopDepthAtStart_)});
      return true;
    case 13: {
      const uint16_t n = reader_.evaluate();
      if (n == 0) textFacet_.setFace(text::kGothicFaceName);
      if (n == 1) textFacet_.setFace(text::kMinchoFaceName);
      return true;
    }
    default: return false;
  }
}

bool ScenarioDecoder::commandY() {
  const uint16_t n = reader_.evaluate();
  const uint16_t m = reader_.evaluate();
  if (reader_.overrun()) return false;
  switch (n) {
    case 1:
      if (m > 1) return false;
      if (m == 0) messageWindow_.clearSlot(true);
      messageWindow_.resetCursor();
      return true;
    case 2:
      for (uint16_t k = 1; k <= 20; ++k) reader_.variables().set({0, k}, 0);
      return true;
    case 3: return timedWait(m);
    case 4: reader_.setResult(random_.upTo(m)); return true;
    default: return true;
  }
}

bool ScenarioDecoder::timedWait(uint16_t m) {
  if (m == 10000 || m == 10001) {
    waitCancel_ = m == 10001;
    return true;
  }
  if (m >= 1000) return false;
  const uint32_t duration = static_cast<uint32_t>(m) * 1000 / 60;
  const uint32_t start = platform_.clock.ticks();
  uint16_t pressed = 0;
  reader_.setResult(0);
  while (platform_.clock.ticks() - start < duration) {
    uint16_t word = 0;
    if (!input_.pollAll(word)) return false;
    pressed = static_cast<uint16_t>(pressed | word);
    reader_.setResult(pressed);
    if (waitCancel_ && word != 0) break;
  }
  return true;
}

}  // namespace vantor::core
