// The volume window's view of the mixer: what its sliders, mute boxes,
// fade bars and input lists show, and what the player's changes do.
#pragma once

#include <cstdint>

#include "platform/volume_window.h"
#include "sound/mixer.h"

namespace vantor::sound {

// The user level (16 bits) a slider movement gives, from the line's user
// level (0 to 255) before it: a step up adds 256 (0xFFFF at the top), a
// step down takes 256 away (0 at the bottom), a page moves by the page
// size × 256 (clamped the same way), the top gives 0xFFFF, the bottom 0,
// and a drag to position k (0 top to 255 bottom) gives 257 × (255 − k).
uint16_t sliderValue(platform::SliderMove move, uint8_t level, int position);

class MixerPanel final : public platform::VolumeWindowModel {
 public:
  explicit MixerPanel(Mixer& mixer) : mixer_(mixer) {}

  platform::VolumeWindowView view() override;
  void moveSlider(int line, platform::SliderMove move, int position) override;
  void muteLine(int line, bool muted) override;
  void muteInput(int input, bool muted) override;
  void routeInput(int input, int follows) override;

 private:
  // A CD or MIDI line without a volume control of its own is worked
  // through the inputs that follow it.
  bool sliderWorks(int line);

  Mixer& mixer_;
};

}  // namespace vantor::sound
