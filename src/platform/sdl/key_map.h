// SDL key codes as the Windows virtual-key codes the engine reads.
#pragma once

#include <cstdint>

namespace vantor::platform {

inline constexpr uint32_t kVkReturn = 0x0D;

// 0 for keys the engine has no code for. `sdlKeycode` is an SDL_Keycode.
uint32_t virtualKeyFor(int32_t sdlKeycode);

}  // namespace vantor::platform
