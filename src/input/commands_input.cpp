// Input: 'IA', 'IC', 'IG', 'IK', 'IM', 'IX', 'IY', 'IZ'.
#include <algorithm>
#include <vector>

#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::commandI() {
  const uint8_t sub = reader_.readByte();
  VariableAddress v;
  switch (sub) {
    case 'A':
      reader_.evaluate();
      return true;
    case 'C': {
      const uint16_t shape = reader_.evaluate();
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const int previous = host_.setCursorShape(shape);
      reader_.variables().set(v, static_cast<uint16_t>(previous));
      return true;
    }
    case 'G': {
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const uint16_t first = reader_.evaluate();
      const uint16_t count = reader_.evaluate();
      reader_.evaluate();
      if (reader_.overrun()) return false;
      std::vector<uint16_t> states;
      // A poll cut short by the end of the run stores nothing.
      if (!input_.readKeys(first, count, states)) return true;
      // The run stays on v's page: what would pass its end is not stored.
      const uint32_t pageSize = reader_.variables().page(v.page).count();
      const uint32_t room = std::min<uint32_t>(pageSize, 65536) > v.index ? std::min<uint32_t>(pageSize, 65536) - v.index : 0;
      const uint32_t stored = std::min<uint32_t>(count, room);
      for (uint32_t k = 0; k < stored; ++k) {
        reader_.variables().set({v.page, static_cast<uint16_t>(v.index + k)}, states[k]);
      }
      return true;
    }
    case 'K': {
      const uint8_t kind = reader_.readByte();
      if (reader_.overrun()) return false;
      uint16_t word = 0;
      bool ok = false;
      switch (kind) {
        case 0: ok = input_.waitKey(word, true); break;
        case 1: ok = input_.waitKey(word, false); break;
        case 2: ok = input_.pollMouse(word); break;
        case 3: ok = input_.pollKeyboard(word); break;
        case 4:
        case 5: ok = input_.pollJoypad(word); break;
        case 6: ok = input_.pollAll(word); break;
        default: return false;
      }
      if (!ok) return false;
      reader_.setResult(word);
      return true;
    }
    case 'M': {
      VariableAddress y;
      if (!reader_.readVariableWithEnd(true, v) || !reader_.readVariableWithEnd(true, y)) return false;
      uint16_t word = 0;
      if (!input_.pollMouse(word)) return false;
      platform::PointerPoint at;
      if (!input_.pointerOnScreen(at)) {
        reader_.setResult(0);
        return true;
      }
      reader_.setResult(word);
      reader_.variables().set(v, static_cast<uint16_t>(at.x));
      reader_.variables().set(y, static_cast<uint16_t>(at.y));
      return true;
    }
    case 'X':
      if (!reader_.readVariableWithEnd(true, v)) return false;
      reader_.variables().set(v, host_.textAdvance() ? 1 : 0);
      return true;
    case 'Y': {
      const uint16_t mode = reader_.evaluate();
      if (mode == 0) host_.textAdvanceOff();
      else if (mode == 2) host_.setMenuStopsTextAdvance(true);
      else if (mode == 3) host_.setMenuStopsTextAdvance(false);
      else host_.textAdvanceOn();
      return true;
    }
    case 'Z': {
      const uint16_t x = reader_.evaluate();
      const uint16_t y = reader_.evaluate();
      if (reader_.overrun()) return false;
      host_.glideCursorTo(x, y);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::core
