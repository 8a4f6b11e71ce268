// The window's scale and filter, remembered between runs in the
// configuration store beside the game's own values. What the command line
// gives wins; what it leaves open comes from the last run.
#pragma once

#include <optional>

#include "platform/config_store.h"
#include "platform/sdl/window.h"

namespace vantor::platform {

inline constexpr const char* kWindowScaleValue = "WindowScale";    // 1 to 16; 0: fit
inline constexpr const char* kWindowFilterValue = "WindowFilter";  // 0 nearest, 1 linear
inline constexpr int kMaxRememberedScale = 16;

// `given`: the options from the command line, `scaleGiven` and `filter`
// saying which of them it set.
SdlWindowOptions rememberedWindowOptions(SdlWindowOptions given, bool scaleGiven, std::optional<bool> filter,
                                         ConfigStore& store);
void rememberWindow(ConfigStore& store, int scale, bool fit, bool linearFilter);

}  // namespace vantor::platform
