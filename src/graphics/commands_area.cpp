// Screen areas: 'ES' defines one, 'EC' fills it (or the whole screen) and presents it.
#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::commandE() {
  uint8_t sub = reader_.readByte();
  switch (sub) {
    case 'S': {
      uint16_t n = reader_.evaluate();
      uint16_t c = reader_.evaluate();
      uint16_t x = reader_.evaluate();
      uint16_t y = reader_.evaluate();
      uint16_t w = reader_.evaluate();
      uint16_t h = reader_.evaluate();
      if (reader_.overrun()) return false;
      areas_.set(n, static_cast<uint8_t>(c & 0xFF), x, y, w, h);
      return true;
    }
    case 'C': {
      uint16_t n = reader_.evaluate();
      if (reader_.overrun()) return false;
      areas_.fill(n, graphics());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantor::core
