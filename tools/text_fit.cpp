/*
 * Walks the listing once, adding up the width of text runs and recording where a line passes the
 * right edge of the current slot. Commands between the runs move the cursor, redefine or select a
 * slot, or change the font size, so lines must arrive in listing order. Slots, the selected slot
 * and font size carry over from page to page; a new page restarts only the line.
 */
#include "tools/text_fit.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "text/width_conversion.h"

namespace vantor::tools {
namespace {

using testkit::ListingLine;

constexpr int kSlots = 256;
constexpr int kDefaultFontSize = 16;
constexpr int kScreenWidth = 640;

struct Slot {
  int left = 0;
  int right = kScreenWidth - 1;
};

// The operands of a command line, each a constant or nothing.
std::vector<std::optional<int>> constants(const ListingLine& line) {
  // An operand that isn't wholly a number becomes nullopt rather than being dropped, so later
  // operands keep their positions. "0x1F" gives 31.
  std::vector<std::optional<int>> values;
  const size_t blank = line.text.find(' ');
  if (blank == std::string::npos) return values;
  std::string_view rest = std::string_view(line.text).substr(blank + 1);
  while (!rest.empty()) {
    size_t comma = rest.find(", ");
    std::string_view operand = rest.substr(0, comma);
    int value = 0;
    int base = 10;
    if (operand.size() > 2 && operand[0] == '0' && operand[1] == 'x') {
      operand.remove_prefix(2);
      base = 16;
    }
    auto [end, ec] = std::from_chars(operand.data(), operand.data() + operand.size(), value, base);
    values.push_back(ec == std::errc() && end == operand.data() + operand.size() ? std::optional<int>(value)
                                                                                  : std::nullopt);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 2);
  }
  // A sub-command byte that is not a letter or digit stands first.
  if (line.sub >= 0 && !values.empty() && !std::isalnum(line.sub)) values.erase(values.begin());
  return values;
}

int textWidth(std::string_view sjis, int fontSize) {
  const std::string converted = text::toFullWidth(sjis);
  int width = 0;
  for (size_t at = 0; at < converted.size();) {
    const auto c = static_cast<unsigned char>(converted[at]);
    // Bytes 0xA0 to 0xDF are single-byte half-width katakana in Shift-JIS, so they don't start a
    // pair. At font size 16, two pairs and one such byte measure 40.
    const bool pair = c >= 0x80 && !(c >= 0xA0 && c <= 0xDF);
    width += pair ? fontSize : fontSize / 2;
    at += pair ? 2 : 1;
  }
  return width;
}

}  // namespace

std::vector<LineOverflow> findOverflows(const std::vector<ListingLine>& lines) {
  std::vector<LineOverflow> overflows;
  std::array<Slot, kSlots> slots{};
  int current = 1;
  int fontSize = kDefaultFontSize;
  int cursor = 0;
  bool reported = false;  // one report per line
  auto newLine = [&] {
    cursor = slots[current].left;
    reported = false;
  };
  newLine();
  for (const ListingLine& line : lines) {
    if (line.kind == ListingLine::Kind::Page) newLine();
    if (line.kind == ListingLine::Kind::Text) {
      cursor += textWidth(line.messageText, fontSize);
      // The right edge is inclusive: with the default slot a cursor of 640 still fits and 648
      // doesn't. Later runs keep advancing the cursor but add no second report until the line
      // restarts or T is met.
      if (cursor > slots[current].right + 1 && !reported) {
        overflows.push_back({line.page, line.offset, cursor, slots[current].right + 1, fontSize});
        reported = true;
      }
      continue;
    }
    if (line.kind != ListingLine::Kind::Command) continue;
    const auto values = constants(line);
    // Missing and non-constant operands both read as nullopt, so such a command leaves the tracked
    // state as it was.
    auto value = [&](size_t i) { return i < values.size() ? values[i] : std::nullopt; };
    switch (line.letter) {
      case 'R':
      case 'A':
        newLine();
        break;
      case 'T':
        if (value(0)) cursor = *value(0);
        reported = false;
        break;
      case 'B':
        // Operands 2, 40, 300, 560 give slot 2 the edges 40 and 599. The range check also keeps
        // `current` a valid index.
        if (line.sub == 3 && value(0) && value(1) && value(3) && *value(0) >= 0 && *value(0) < kSlots) {
          slots[*value(0)] = {*value(1), *value(1) + *value(3) - 1};
        } else if (line.sub == 4 && value(0) && *value(0) >= 0 && *value(0) < kSlots) {
          current = *value(0);
          newLine();
        } else if (line.sub == 0) {
          newLine();
        }
        break;
      case 'Z':
        if (line.sub == 'M' && value(0) && *value(0) > 0) fontSize = *value(0);
        break;
      default:
        break;
    }
  }
  return overflows;
}

}  // namespace vantor::tools
