// libsndfile, opened the first time a CD track is decoded: a run that plays
// no track (every headless run, most games) maps none of it nor its codec
// libraries (FLAC, Vorbis, Opus, MPEG) at start-up.
#pragma once

#include <sndfile.h>

#include <string>

namespace vantor::platform {

struct SndfileLibrary {
  decltype(&::sf_open) open = nullptr;
  decltype(&::sf_readf_float) readFloatFrames = nullptr;
  decltype(&::sf_close) close = nullptr;
};

// The library's functions, loaded once per process; null when it cannot be
// loaded, with the reason in `error`.
const SndfileLibrary* sndfileLibrary(std::string& error);

}  // namespace vantor::platform
