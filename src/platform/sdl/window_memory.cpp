/*
 * Merges the command line's window options with the scale and filter stored by an earlier run, and
 * stores those two again on request.
 */
#include "platform/sdl/window_memory.h"

namespace vantor::platform {

SdlWindowOptions rememberedWindowOptions(SdlWindowOptions given, bool scaleGiven, std::optional<bool> filter,
                                         ConfigStore& store) {
  SdlWindowOptions options = given;
  if (filter) options.linearFilter = *filter;
  if (!store.openKey(kEngineConfigKey, nullptr)) return options;
  if (!scaleGiven) {
    // A stored number above 16 is ignored, leaving the given scale and fit; 0 sets fit along with
    // scale 0.
    if (auto scale = store.readNumber(kEngineConfigKey, kWindowScaleValue); scale && *scale <= kMaxRememberedScale) {
      options.fit = *scale == 0;
      options.scale = static_cast<int>(*scale);
    }
  }
  if (!filter) {
    if (auto linear = store.readNumber(kEngineConfigKey, kWindowFilterValue); linear && *linear <= 1) {
      options.linearFilter = *linear == 1;
    }
  }
  return options;
}

void rememberWindow(ConfigStore& store, int scale, bool fit, bool linearFilter) {
  // Even with `fit`, a scale outside 1 to 16 leaves both stored values as they were.
  if (scale < 1 || scale > kMaxRememberedScale || !store.openKey(kEngineConfigKey, nullptr)) return;
  store.writeNumber(kEngineConfigKey, kWindowScaleValue, fit ? 0 : static_cast<uint32_t>(scale));
  store.writeNumber(kEngineConfigKey, kWindowFilterValue, linearFilter ? 1 : 0);
}

}  // namespace vantor::platform
