/*
 * Translates between the volume window and the mixer: view() gathers a fresh snapshot, and the
 * other methods check the number and the presence of the control before they pass a change on.
 * Slider positions grow downwards while levels grow upwards, so they are mirrored in both
 * directions. A line's mute goes through the mixer, an input's mute straight to its controls.
 */
#include "sound/mixer_panel.h"

#include <algorithm>

namespace vantor::sound {
namespace {

using platform::SliderMove;

constexpr int32_t kStep = 256;

// Takes a signed 32-bit value so that a step below 0 or past 0xFFFF is caught here instead of
// wrapping.
uint16_t clampVolume(int32_t value) { return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, kFullVolume)); }

// Relies on the inputs being numbered in the order of MixerControl: input 0 is control 4.
int inputControl(int input) { return static_cast<int>(MixerControl::LineInput) + input; }

}  // namespace

uint16_t sliderValue(SliderMove move, uint8_t level, int position) {
  const int32_t now = level * kStep;
  switch (move) {
    // From level 255 this is 65280 + 256 = 65536, clamped to 65535.
    case SliderMove::LineUp: return clampVolume(now + kStep);
    case SliderMove::LineDown: return clampVolume(now - kStep);
    case SliderMove::PageUp: return clampVolume(now + platform::kSliderPage * kStep);
    case SliderMove::PageDown: return clampVolume(now - platform::kSliderPage * kStep);
    case SliderMove::Top: return kFullVolume;
    case SliderMove::Bottom: return 0;
    case SliderMove::Drag: {
      const int k = std::clamp(position, 0, platform::kSliderBottom);
      // 257 × 255 is exactly 0xFFFF, so both ends are reached; position 155 gives 257 × 100 =
      // 25700, which is level 100 again when divided by 256.
      return static_cast<uint16_t>(257 * (platform::kSliderBottom - k));
    }
  }
  return now;
}

bool MixerPanel::sliderWorks(int line) {
  MixerControls& controls = mixer_.controls();
  if (controls.hasVolume(line)) return true;
  // Routing values are compared with line numbers here, so the two numberings must agree.
  if (line != static_cast<int>(Routing::Cd) && line != static_cast<int>(Routing::Midi)) return false;
  for (int input = 0; input < kInputCount; ++input) {
    if (static_cast<int>(mixer_.routing(input)) == line && controls.hasVolume(inputControl(input))) return true;
  }
  return false;
}

platform::VolumeWindowView MixerPanel::view() {
  MixerControls& controls = mixer_.controls();
  platform::VolumeWindowView view;
  for (int line = 0; line < kLineCount; ++line) {
    platform::VolumeLineView& v = view.lines[static_cast<size_t>(line)];
    v.hasVolume = sliderWorks(line);
    v.hasMute = controls.hasMute(line);
    v.position = v.hasVolume ? platform::kSliderBottom - mixer_.userLevel(line) : platform::kSliderBottom;
    v.muted = mixer_.lineMuted(line);
    v.fade = mixer_.linePercentage(line);
  }
  for (int input = 0; input < kInputCount; ++input) {
    platform::VolumeInputView& v = view.inputs[static_cast<size_t>(input)];
    v.enabled = controls.hasVolume(inputControl(input));
    v.follows = static_cast<int>(mixer_.routing(input));
    v.muted = controls.mute(inputControl(input));
  }
  return view;
}

void MixerPanel::moveSlider(int line, SliderMove move, int position) {
  if (line < 0 || line >= kLineCount || !sliderWorks(line)) return;
  mixer_.applyLine(line, sliderValue(move, mixer_.userLevel(line), position), std::nullopt);
}

void MixerPanel::muteLine(int line, bool muted) {
  if (line < 0 || line >= kLineCount || !mixer_.controls().hasMute(line)) return;
  mixer_.setLineMute(line, muted);
}

void MixerPanel::muteInput(int input, bool muted) {
  if (input < 0 || input >= kInputCount || !mixer_.controls().hasMute(inputControl(input))) return;
  mixer_.controls().setMute(inputControl(input), muted);
}

void MixerPanel::routeInput(int input, int follows) {
  // Checked before the cast, so that only 0, 1 and 2 become a Routing.
  if (input < 0 || input >= kInputCount || follows < 0 || follows > 2) return;
  if (!mixer_.controls().hasVolume(inputControl(input))) return;
  mixer_.setRouting(input, static_cast<Routing>(follows));
}

}  // namespace vantor::sound
