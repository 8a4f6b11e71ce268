/*
 * Looks up an effect by table and number and runs it over the clipped rectangles, either at once
 * on the caller's thread or on a thread of its own. One threaded effect exists at a time, and
 * while it runs startEffect refuses any other, immediate ones included, so the screen, the
 * background store and the stop flag serve one run. A finished thread is joined by the next
 * startEffect, effectFinished or stopEffect.
 */
#include "graphics/transition_player.h"

#include <array>

namespace vantor::graphics {
namespace {

// An effect's number is its position plus one, so the order here is what callers' numbers mean: 1
// is slideFromTop and 31 is crossFade16.
constexpr std::array<EffectRoutine, TransitionPlayer::kOpaqueEffects> kOpaque = {
    effects::slideFromTop,     effects::slideFromBottom,   effects::interlacedRows, effects::interlacedColumns,
    effects::blocks16,         effects::grid,              effects::boxIn,          effects::boxOut,
    effects::blocks4,          effects::zoom,              effects::staggeredRows,  effects::wipeRight,
    effects::wipeLeft,         effects::wipeDown,          effects::wipeUp,         effects::verticalBlinds,
    effects::horizontalBlinds, effects::openVertical,      effects::closeVertical,  effects::openHorizontal,
    effects::closeHorizontal,  effects::blocks2Half,       effects::blocks2,        effects::mosaic,
    effects::circleOpen,       effects::circleClose,       effects::fadeInBlack16,  effects::fadeInWhite16,
    effects::fadeOutBlack16,   effects::fadeOutWhite16,    effects::crossFade16,    effects::mosaicCrossFade16,
};

constexpr std::array<EffectRoutine, TransitionPlayer::kTransparentEffects> kTransparent = {
    effects::keyedSlideFromTop, effects::keyedSlideFromBottom, effects::keyedInterlacedRows,
    effects::keyedInterlacedColumns, effects::wave,
};

// The immediate effects of each table.
EffectRoutine immediateRoutine(EffectTable table, int number) {
  if (table == EffectTable::Opaque) {
    if (number == 2000) return effects::scaleBrightness;
    if (number == 2001) return effects::blendOver;
  } else {
    if (number == 1000) return effects::xorKeyed;
    if (number == 1001) return effects::highNibbleKeyed;
  }
  return nullptr;
}

}  // namespace

// Numbers outside the table give null, which startEffect turns into Nothing; the immediate numbers
// are not found here.
EffectRoutine TransitionPlayer::routine(EffectTable table, int number) {
  if (table == EffectTable::Opaque) {
    return number >= 1 && number <= kOpaqueEffects ? kOpaque[static_cast<size_t>(number - 1)] : nullptr;
  }
  return number >= 1 && number <= kTransparentEffects ? kTransparent[static_cast<size_t>(number - 1)] : nullptr;
}

EffectStart TransitionPlayer::startEffect(platform::Sync& sync, platform::Clock& clock, host::WindowHandle* window,
                                          EffectTable table, int number, const EffectParams& params) {
  // A thread that has ended still has to be joined before its handle is dropped and a new effect
  // can start.
  if (effectThread_) {
    if (!effectThread_->finished()) return EffectStart::Nothing;
    effectThread_->join();
    effectThread_.reset();
  }
  if (!screen_.created()) return EffectStart::Nothing;
  CopyClip rect{params.sx, params.sy, params.dx, params.dy, params.w, params.h};
  const bool onScreen = clipEqualSize(screen_.width(), screen_.height(), rect) && rect.w > 0 && rect.h > 0;

  // Immediate effects report Done even when clipping leaves nothing to draw.
  if (EffectRoutine now = immediateRoutine(table, number)) {
    if (onScreen) {
      EffectRun run{screen_, window, clock, stopRequest_, background_, rect};
      now(run, params);
    }
    return EffectStart::Done;
  }
  EffectRoutine threaded = routine(table, number);
  if (!threaded) return EffectStart::Nothing;
  // The thread reads this member and not the caller's argument, which may be gone by then. It is
  // set before the thread starts and stays unchanged while it runs, because the check at the top
  // turns other starts away. The clock and the window are not copied and must outlive the thread.
  params_ = params;
  // An effect whose rectangles clip away has nothing to draw.
  effectThread_ = sync.startThread([this, threaded, window, &clock, rect, onScreen] {
    if (!onScreen) return;
    EffectRun run{screen_, window, clock, stopRequest_, background_, rect};
    threaded(run, params_);
  });
  return effectThread_ ? EffectStart::Started : EffectStart::Nothing;
}

// Reports true when no effect was started as well, and joins a finished thread on the way, so
// polling it also cleans up.
bool TransitionPlayer::effectFinished() {
  if (!effectThread_) return true;
  if (!effectThread_->finished()) return false;
  effectThread_->join();
  effectThread_.reset();
  return true;
}

void TransitionPlayer::stopEffect() {
  if (!effectThread_) return;
  // The order matters: the flag is raised, the thread is waited for, and only then is the flag
  // cleared. Cleared before the join, it could be missed by the effect; left set, it would stop
  // the next one at once.
  stopRequest_ = true;
  effectThread_->join();
  effectThread_.reset();
  stopRequest_ = false;
}

}  // namespace vantor::graphics
