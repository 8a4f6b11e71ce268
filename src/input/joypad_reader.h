// The joypad reader: an enabled flag in front of the platform's pads 1
// and 2. Every keyboard or joypad poll sets the flag from the host
// window's joypad switch before it reads.
#pragma once

#include "platform/input_devices.h"

namespace vantor::input {

class JoypadReader {
 public:
  explicit JoypadReader(platform::InputDevices& devices) : devices_(devices) {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

  // Pad 1 or 2. `record` is centred with no buttons unless the read works;
  // false when disabled, for another pad number, or when the pad cannot be
  // read.
  bool readJoypad(int pad, platform::JoypadState& record);

 private:
  platform::InputDevices& devices_;
  bool enabled_ = false;
};

}  // namespace vantor::input
