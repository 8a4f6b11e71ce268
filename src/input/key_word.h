// The key word: the keyboard, the mouse and the joypad folded into the one
// bit set the scenario sees (only the low eight bits are used).
#pragma once

#include <cstdint>

#include "platform/input_devices.h"

namespace vantor::input {

inline constexpr uint16_t kKeyUp = 0x01;
inline constexpr uint16_t kKeyDown = 0x02;
inline constexpr uint16_t kKeyLeft = 0x04;
inline constexpr uint16_t kKeyRight = 0x08;
inline constexpr uint16_t kKeyConfirm = 0x10;
inline constexpr uint16_t kKeyCancel = 0x20;
inline constexpr uint16_t kKeyEscape = 0x40;
inline constexpr uint16_t kKeyTab = 0x80;

// Windows virtual-key codes the polls read.
inline constexpr uint16_t kVkTab = 0x09;
inline constexpr uint16_t kVkReturn = 0x0D;
inline constexpr uint16_t kVkEscape = 0x1B;
inline constexpr uint16_t kVkSpace = 0x20;
inline constexpr uint16_t kVkLeft = 0x25;
inline constexpr uint16_t kVkUp = 0x26;
inline constexpr uint16_t kVkRight = 0x27;
inline constexpr uint16_t kVkDown = 0x28;
inline constexpr uint16_t kVkNumpad2 = 0x62;
inline constexpr uint16_t kVkNumpad4 = 0x64;
inline constexpr uint16_t kVkNumpad6 = 0x66;
inline constexpr uint16_t kVkNumpad8 = 0x68;

struct KeyBit {
  uint16_t vk;
  uint16_t bit;
};

// The keys of the keyboard poll, in the order it reads them.
inline constexpr KeyBit kKeyboardBits[] = {
    {kVkUp, kKeyUp},         {kVkDown, kKeyDown},        {kVkLeft, kKeyLeft},       {kVkRight, kKeyRight},
    {kVkReturn, kKeyConfirm}, {kVkSpace, kKeyCancel},    {kVkEscape, kKeyEscape},   {kVkTab, kKeyTab},
    {kVkNumpad8, kKeyUp},    {kVkNumpad2, kKeyDown},     {kVkNumpad4, kKeyLeft},    {kVkNumpad6, kKeyRight},
};

// The key word a pad shows: stick directions without a dead zone
// (exactly the centre is none), buttons 1 to 4 and 9.
uint16_t keyWordOfJoypad(const platform::JoypadState& pad);

// Whether a pad shows the key `vk` (the joypad side of `keyDown`); false
// for keys a pad has no counterpart of.
bool joypadShowsKey(const platform::JoypadState& pad, uint16_t vk);

}  // namespace vantor::input
