/*
 * Translates one joypad reading in two ways, into a whole key word for the polls and into a yes or
 * no for a single virtual key; both mappings must agree, for example button 1 as confirm and as
 * Return.
 */
#include "input/key_word.h"

namespace vantor::input {

using platform::kStickCentre;

uint16_t keyWordOfJoypad(const platform::JoypadState& pad) {
  uint16_t word = 0;
  // The axes are tested separately, so a diagonal sets two bits: up and left give 0x05.
  if (pad.y < kStickCentre) word |= kKeyUp;
  if (pad.y > kStickCentre) word |= kKeyDown;
  if (pad.x < kStickCentre) word |= kKeyLeft;
  if (pad.x > kStickCentre) word |= kKeyRight;
  if (pad.button(1)) word |= kKeyConfirm;
  if (pad.button(2)) word |= kKeyCancel;
  if (pad.button(3) || pad.button(9)) word |= kKeyEscape;
  if (pad.button(4)) word |= kKeyTab;
  return word;
}

bool joypadShowsKey(const platform::JoypadState& pad, uint16_t vk) {
  switch (vk) {
    case kVkTab: return pad.button(4);
    case kVkReturn: return pad.button(1);
    case kVkSpace: return pad.button(2);
    case kVkEscape: return pad.button(3) || pad.button(9);
    case kVkLeft:
    case kVkNumpad4: return pad.x < kStickCentre;
    case kVkUp:
    case kVkNumpad8: return pad.y < kStickCentre;
    case kVkRight:
    case kVkNumpad6: return pad.x > kStickCentre;
    case kVkDown:
    case kVkNumpad2: return pad.y > kStickCentre;
    default: return false;
  }
}

}  // namespace vantor::input
