// The screen and its window: 'WV', 'WW', 'WX', 'WZ'.
#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::commandW() {
  uint8_t sub = reader_.readByte();
  switch (sub) {
    case 'V': {
      int x = reader_.evaluate();
      int y = reader_.evaluate();
      int w = reader_.evaluate();
      int h = reader_.evaluate();
      if (reader_.overrun()) return false;
      return screens_.setViewport(x, y, w, h);
    }
    case 'W': {
      int w = reader_.evaluate();
      int h = reader_.evaluate();
      int depth = reader_.evaluate();
      if (reader_.overrun()) return false;
      return screens_.recreateScreen(w, h, depth);
    }
    case 'X': {
      int x = reader_.evaluate();
      int y = reader_.evaluate();
      int w = reader_.evaluate();
      int h = reader_.evaluate();
      if (reader_.overrun()) return false;
      screens_.presentRegion(x, y, w, h);
      return true;
    }
    case 'Z': {
      uint8_t b = reader_.readByte();
      int n = reader_.evaluate();
      if (reader_.overrun() || b != 0) return false;
      screens_.enableUpdates(n != 0);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::core
