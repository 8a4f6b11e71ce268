// 'SM', 'SO', 'SP', 'SQ', 'ST', 'SU', 'SW': the scenario's wave sounds.
#include "script/variable_run.h"
#include "sound/commands_sound.h"

namespace vantor::sound {
namespace {

// A loop count as the scenario writes it: 0 means until stopped.
int32_t loopsOf(uint16_t value) { return value == 0 ? kRepeatForever : value; }

}  // namespace

bool wavePreload(SoundContext& c) {
  const uint16_t e = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.sound.waveSet().preloadWithRetry(e);
  return true;
}

bool waveDevice(SoundContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariable(true, v)) return false;
  const WavePlayer& wave = c.sound.wave();
  script::VariableRun(c.reader.variables(), v, 6).store({wave.deviceChannels(), wave.deviceVolumeSupport(), 0, 0, 0, 0});
  return true;
}

bool wavePlay(SoundContext& c) {
  const uint16_t e = c.reader.evaluate();
  const uint16_t n = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.sound.wave().playWave(e, loopsOf(n));
  return true;
}

bool wavePairPlay(SoundContext& c) {
  const uint16_t first = c.reader.evaluate();
  const uint16_t second = c.reader.evaluate();
  const uint16_t n = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.sound.wave().playWavePair(first, second, loopsOf(n));
  return true;
}

bool waveStop(SoundContext& c) {
  c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.sound.wave().stopWave();
  return true;
}

// Two requests: whether the worker answers, then the position (hundredths
// of the 32-bit value, so a sound that ended between the two gives 39321).
bool wavePlaying(SoundContext& c) {
  script::VariableAddress playing;
  script::VariableAddress position;
  if (!c.reader.readVariable(true, playing) || !c.reader.readVariable(true, position)) return false;
  WavePlayer& wave = c.sound.wave();
  const bool answers = wave.wavePosition() >= 0;
  c.reader.variables().set(playing, answers ? 1 : 0);
  const uint32_t ms = answers ? static_cast<uint32_t>(wave.wavePosition()) : 0;
  c.reader.variables().set(position, static_cast<uint16_t>(ms / 10));
  return true;
}

bool waveFormat(SoundContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariable(true, v)) return false;
  const uint16_t channels = c.reader.evaluate();
  const uint16_t rate = c.reader.evaluate();
  const uint16_t bits = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.reader.variables().set(v, c.sound.wave().waveFormatSupported(channels, rate, bits) ? 2 : 1);
  return true;
}

}  // namespace vantor::sound
