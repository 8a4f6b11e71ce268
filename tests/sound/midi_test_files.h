// What the MIDI tests share: the shared test files, a small Standard MIDI
// File builder, and a walk over converted stream events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi_out.h"
#include "tests/support/run_program.h"

namespace vantor::sound::testing {

// The shared MIDI files beside the checkout; empty when they are absent.
inline std::filesystem::path midiTestData() {
  const std::filesystem::path dir = std::filesystem::path(VANTOR_SHARED_TESTDATA) / "midi";
  return std::filesystem::exists(dir / "dink-1003.mid") ? dir : std::filesystem::path();
}

// What tests/sound/midi_reference.py prints for `file`; nullopt, with
// `why`, when python3 or the reader it needs is not installed.
inline std::optional<std::string> referenceTimeline(const std::string& mode, const std::string& reader,
                                                    const std::filesystem::path& file, std::string& why) {
  if (!std::filesystem::exists("/usr/bin/python3")) {
    why = "no /usr/bin/python3 for the reference reader";
    return std::nullopt;
  }
  const auto result = vantor::testing::runProgram(
      "/usr/bin/python3", {std::string(VANTOR_SOURCE_DIR) + "/tests/sound/midi_reference.py", mode, reader, file.string()});
  if (result.status == 77) {
    why = result.err;
    return std::nullopt;
  }
  if (result.status != 0) {
    why = "the reference reader failed: " + result.err;
    return std::string("(failed)");
  }
  return result.out;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A format-0 file holding one track of `track` bytes.
inline std::vector<uint8_t> smf(uint16_t division, const std::vector<uint8_t>& track) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  for (uint8_t b : {'M', 'T', 'r', 'k'}) out.push_back(b);
  const uint32_t n = static_cast<uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

inline uint32_t word32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Calls fn(delta, event word, long-message bytes) for every event.
template <typename Fn>
void forEachEvent(std::span<const uint8_t> events, Fn fn) {
  size_t at = 0;
  while (at + 12 <= events.size()) {
    const uint32_t delta = word32(&events[at]);
    const uint32_t word = word32(&events[at + 8]);
    at += 12;
    std::span<const uint8_t> bytes;
    if ((word & platform::kMidiLongEvent) != 0) {
      const size_t length = word & 0xFFFFFF;
      bytes = events.subspan(at, std::min(length, events.size() - at));
      at += (length + 3) & ~size_t{3};
    }
    fn(delta, word, bytes);
  }
}

inline std::string hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace vantor::sound::testing
