#include "input/joypad_reader.h"

namespace vantor::input {

bool JoypadReader::readJoypad(int pad, platform::JoypadState& record) {
  record = {};
  if (!enabled_ || (pad != 1 && pad != 2)) return false;
  // The first read settles the device; the second is the one given.
  platform::JoypadState scratch;
  if (!devices_.readJoypad(pad - 1, scratch)) return false;
  platform::JoypadState second;
  const bool ok = devices_.readJoypad(pad - 1, second);
  if (ok) record = second;
  return ok;
}

}  // namespace vantor::input
