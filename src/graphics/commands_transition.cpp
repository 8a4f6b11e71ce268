// The transition copies 'CE' and 'CD': read the arguments, start the
// effect, poll input until it has run (or a key cancels it).
#include "graphics/commands_draw.h"
#include "graphics/graphics_context.h"

namespace vantor::graphics {
namespace {

bool transition(DrawContext& c, EffectTable table) {
  script::ScenarioReader& r = c.reader;
  EffectParams params;
  params.sx = r.evaluate();
  params.sy = r.evaluate();
  params.w = r.evaluate();
  params.h = r.evaluate();
  params.dx = r.evaluate();
  params.dy = r.evaluate();
  const uint16_t effect = r.evaluate();
  const uint16_t t = r.evaluate();
  const uint16_t k = r.evaluate();
  const uint16_t colour = table == EffectTable::Transparent ? r.evaluate() : 0;
  if (r.overrun()) return false;
  params.stepTime = t;
  params.level = t & 0xFF;
  params.key = static_cast<uint8_t>(colour);

  script::PollResult polled;
  GraphicsContext* context = c.screens.context();
  if (context && context->created()) {
    TransitionPlayer& player = context->transitions();
    player.startEffect(c.sync, c.clock, context->window(), table, effect, params);
    polled = script::pollUntil(c.input, [&] { return player.effectFinished(); }, k != 0);
    // A quitting run leaves the effect to finish on its own.
    if (polled.end == script::PollEnd::Quit) return false;
    if (polled.end == script::PollEnd::Key) player.stopEffect();
  }
  if (k != 0) r.setResult(polled.lastKeys);
  return true;
}

}  // namespace

bool transitionTransparent(DrawContext& c) { return transition(c, EffectTable::Transparent); }
bool transitionOpaque(DrawContext& c) { return transition(c, EffectTable::Opaque); }

}  // namespace vantor::graphics
