// The transition copies 'CE' and 'CD': read the arguments, start the
// effect, poll input until it has run (or a key cancels it).
#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::transitionCommand(graphics::EffectTable table) {
  graphics::EffectParams params;
  params.sx = reader_.evaluate();
  params.sy = reader_.evaluate();
  params.w = reader_.evaluate();
  params.h = reader_.evaluate();
  params.dx = reader_.evaluate();
  params.dy = reader_.evaluate();
  const uint16_t effect = reader_.evaluate();
  const uint16_t t = reader_.evaluate();
  const uint16_t k = reader_.evaluate();
  const uint16_t c = table == graphics::EffectTable::Transparent ? reader_.evaluate() : 0;
  if (reader_.overrun()) return false;
  params.stepTime = t;
  params.level = t & 0xFF;
  params.key = static_cast<uint8_t>(c);

  uint16_t mask = 0;
  graphics::GraphicsContext* context = graphics();
  if (context && context->created()) {
    graphics::TransitionPlayer& player = context->transitions();
    player.startEffect(platform_.sync, platform_.clock, context->window(), table, effect, params);
    while (!player.effectFinished()) {
      // A quitting run leaves the effect to finish on its own.
      if (!input_.pollAll(mask)) return false;
      if (k != 0 && mask != 0) {
        player.stopEffect();
        break;
      }
    }
  }
  if (k != 0) reader_.setResult(mask);
  return true;
}

}  // namespace vantor::core
