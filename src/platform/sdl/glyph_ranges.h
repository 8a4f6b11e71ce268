// The characters a font atlas of ours holds, as Unicode ranges: those of
// the texts it is to show.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace vantor::platform {

// The characters of the texts an atlas is to show, grown as texts arrive;
// printable ASCII is always in.
class GlyphSet {
 public:
  // Adds the characters of `utf8` (those above U+FFFF, which the atlas
  // cannot hold, and controls are left out); true when one was new.
  bool add(std::string_view utf8);
  size_t size() const { return codePoints_.size(); }
  bool holds(uint32_t codePoint) const {
    return (codePoint >= 0x20 && codePoint <= 0x7E) || codePoints_.count(codePoint) != 0;
  }
  // Pairs of first and last code point ending with a 0, the atlas's form.
  std::vector<uint16_t> ranges() const;

 private:
  std::set<uint32_t> codePoints_;  // beyond printable ASCII
};

}  // namespace vantor::platform
