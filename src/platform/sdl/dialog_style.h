// What the ImGui dialogs over the game image share: sizes, flags, labels.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace vantor::platform {

inline constexpr ImGuiWindowFlags kModalFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                                ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
inline constexpr int kModalWaitMs = 16;      // a frame while ImGui follows input
inline constexpr int kIdleWaitMs = 200;      // else until an event, signals seen (the caret blinks at this pace)
inline constexpr int kFramesAfterInput = 3;
inline constexpr float kButtonWidth = 88.0f;
inline constexpr float kFieldWidth = 260.0f;
inline constexpr uint8_t kDimAlpha = 112;
inline constexpr const char* kCancelLabel = "\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x9D\xEF\xBD\xBE\xEF\xBE\x99";  // ｷｬﾝｾﾙ

}  // namespace vantor::platform
