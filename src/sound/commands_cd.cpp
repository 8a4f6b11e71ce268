// 'SC', 'SL', 'SS': the scenario's control of the CD.
#include "script/variable_run.h"
#include "sound/commands_sound.h"

namespace vantor::sound {
namespace {

constexpr uint32_t kNothingPlays = 999;

// A repeat count as the scenario writes it: 0 means forever.
int32_t repeatsOf(uint16_t value) { return value == 0 ? kRepeatForever : value; }

}  // namespace

bool cdPosition(SoundContext& c) {
  script::VariableAddress v;
  if (!c.reader.readVariable(true, v)) return false;
  script::VariableRun run(c.reader.variables(), v, 4);
  CdPlayer& cd = c.sound.cd();
  if (!cd.isPlaying()) {
    run.store({kNothingPlays, kNothingPlays, kNothingPlays, kNothingPlays});
    return true;
  }
  const int64_t position = cd.cdPosition();
  if (position < 0) {
    run.store({254, 255, 255, 255});
    return true;
  }
  const auto p = static_cast<uint32_t>(position);
  run.store({(p & 0xFF) - 1, p >> 8 & 0xFF, p >> 16 & 0xFF, p >> 24 & 0xFF});
  return true;
}

bool cdRepeats(SoundContext& c) {
  const uint16_t n = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  c.sound.pendingCdRepeats = repeatsOf(n);
  return true;
}

bool cdPlay(SoundContext& c) {
  const uint16_t e = c.reader.evaluate();
  if (c.reader.overrun()) return false;
  SoundSystem& s = c.sound;
  if (e != 0) {
    s.cd().playCdTrack(e + 1, s.pendingCdRepeats);
  } else {
    s.cd().stopCd();
  }
  // Used or not, the count is spent.
  s.pendingCdRepeats = kRepeatForever;
  return true;
}

}  // namespace vantor::sound
