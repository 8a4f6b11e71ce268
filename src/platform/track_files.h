// Ripped CD tracks as files: trackN, track0N, track_N, Track0N with .ogg,
// .flac, .mp3 or .wav, looked up case-insensitively in the game directory
// and its cd/ and music/ folders. The first folder that has a track wins.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vantor::platform {

// The track number a file name stands for, or nullopt.
std::optional<int> trackNumberOf(std::string_view fileName);

// Track number to path, for the tracks found under `gameDirectory`.
std::map<int, std::string> findTrackFiles(Files& files, const std::string& gameDirectory);

}  // namespace vantor::platform
