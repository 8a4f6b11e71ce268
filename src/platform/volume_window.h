// The volume window: a modeless window with a slider, a mute box and a
// fade bar for each of the four sound lines (main, CD, MIDI, wave) and the
// routing of the three external inputs (line, aux, microphone). The sound
// system gives what it shows and takes what the player changed; the
// backend draws it beside the game, which goes on while it is open.
#pragma once

#include <array>
#include <cstdint>

namespace vantor::platform {

inline constexpr int kVolumeLines = 4;
inline constexpr int kVolumeInputs = 3;
// The sliders run from 0 (top, loud) to this (bottom, silent).
inline constexpr int kSliderBottom = 255;
// How far a page step moves a slider.
inline constexpr int kSliderPage = 51;

struct VolumeLineView {
  bool hasVolume = false;  // else the slider is disabled
  bool hasMute = false;    // else the mute box is disabled
  int position = 0;        // 0 (top, loud) … kSliderBottom
  bool muted = false;
  uint8_t fade = 100;      // the fade bar, 0 … 100 %
  bool operator==(const VolumeLineView&) const = default;
};

struct VolumeInputView {
  bool enabled = false;  // the input has a volume control: its list and mute box work
  int follows = 0;       // 0 none, 1 CD, 2 MIDI
  bool muted = false;
  bool operator==(const VolumeInputView&) const = default;
};

struct VolumeWindowView {
  std::array<VolumeLineView, kVolumeLines> lines;
  std::array<VolumeInputView, kVolumeInputs> inputs;
  bool operator==(const VolumeWindowView&) const = default;
};

// What the player did to a slider, as a track bar reports it.
enum class SliderMove : uint8_t { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Drag };

// The window's side of the sound system. Both calls come on the main
// thread, while the window is open (from the event pump: the game's own
// code is not running on that thread then).
class VolumeWindowModel {
 public:
  virtual ~VolumeWindowModel() = default;
  // What to show now (the fade bars move while fades run).
  virtual VolumeWindowView view() = 0;
  // A slider moved: `position` is where a drag left it.
  virtual void moveSlider(int line, SliderMove move, int position) = 0;
  virtual void muteLine(int line, bool muted) = 0;
  virtual void muteInput(int input, bool muted) = 0;
  virtual void routeInput(int input, int follows) = 0;
};

}  // namespace vantor::platform
