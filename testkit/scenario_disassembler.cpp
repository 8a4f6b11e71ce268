/*
 * Turns page bytes into assembly lines in several passes over the whole set of pages. A decoder
 * cuts each page into adjoining items, the address operands of those items are collected as
 * targets of the pages they point into, the offsets where a label can stand are worked out, and a
 * printer then writes the lines. The passes stay separate because a call may point into a page
 * that is listed earlier. The round trip rests on a trial: text or a command stays readable only
 * if assembling its line gives the same bytes back, and otherwise it is listed as plain bytes.
 */
#include "testkit/scenario_disassembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/command_set.h"
#include "script/operand_shapes.h"
#include "testkit/scenario_expression.h"
#include "testkit/scenario_text.h"

namespace vantor::testkit {
namespace {

// Four header bytes, then the start address as a long. A page shorter than this has no room for
// them and is listed as raw, decoded from offset 0.
constexpr size_t kHeaderSize = 8;
// A page whose start address has this value gets no "start" line. It is the offset of the first
// byte after the header.
constexpr uint32_t kDefaultStart = 8;
constexpr size_t kBytesPerLine = 16;
constexpr uint8_t kEnd = 0x7F;
constexpr const char* kIndent = "    ";

// Zero is written without the prefix: 0 gives "0", 26 gives "0x1A".
std::string hex(uint32_t value) {
  if (value == 0) return "0";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// Four digits are the minimum, not a limit: 0x2C gives L002C and 0x12345 gives L12345. The page is
// not part of the name, so two pages can hold equal labels.
std::string labelName(uint32_t offset) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "L%04X", offset);
  return buffer;
}

// Little-endian: 10 02 00 00 reads as 0x210. The top byte is cast first so that its shift is
// unsigned and not into the sign bit of an int. The caller must have made sure that four bytes are
// there.
uint32_t readLong(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// An address keeps its number and leaves `text` empty, because whether it can be shown as a label
// is known only after all pages are decoded. Other operands are final text as soon as they are
// read.
struct Operand {
  std::string text;
  bool isAddress = false;
  uint32_t value = 0;
  int page = 0;  // the page an address points into
};

// The items of a page follow each other without gaps up to its end, so printing them in order
// accounts for every byte decoded.
struct Item {
  enum class Kind { Command, Text, Bytes };
  Kind kind = Kind::Bytes;
  size_t offset = 0;
  size_t length = 0;
  std::string mnemonic;
  std::vector<Operand> operands;
  std::string note;  // a comment shown before the item
};

// The callback decides how addresses look: plain numbers for the trial assembly, labels where
// possible for the listing.
std::string formatCommand(const Item& item, const std::function<std::string(const Operand&)>& address,
                          std::vector<ListingString>* strings = nullptr) {
  std::string line = item.mnemonic;
  for (size_t i = 0; i < item.operands.size(); ++i) {
    line += i == 0 ? " " : ", ";
    const Operand& operand = item.operands[i];
    // Only string arguments are written in double quotes.
    if (strings && !operand.isAddress && operand.text.size() >= 2 && operand.text.front() == '"') {
      std::string error;
      auto bytes = decodeQuoted(std::string_view(operand.text).substr(1, operand.text.size() - 2), error);
      // The line is measured after the separator and before the operand is added, so the position
      // is that of the opening quote. The length counts both quotes.
      if (bytes) strings->push_back({line.size(), operand.text.size(), std::move(*bytes)});
    }
    line += operand.isAddress ? address(operand) : operand.text;
  }
  return line;
}

// A raw page is used because it puts no header in front, so the result compares directly with the
// page bytes. The four-iterator form of std::equal also fails when the lengths differ.
bool reassemblesTo(const std::string& line, std::span<const uint8_t> expected) {
  auto result = assembleScenario("page 1 raw\n" + line + "\n", "check");
  if (!result.ok()) return false;
  const auto& bytes = result.pages.at(1);
  return std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end());
}

// Splits one page into commands, text and bytes, as the reader walks it.
class PageDecoder {
 public:
  PageDecoder(int number, std::span<const uint8_t> bytes, std::vector<Item>& items)
      : number_(number), bytes_(bytes), items_(items) {}

  void run(size_t from) {
    size_t p = from;
    while (p < bytes_.size()) {
      const uint8_t b = bytes_[p];
      // Both calls return an offset beyond p, even for a byte they can make nothing of, so the
      // walk always ends.
      p = (b == 0x20 || b >= 0x80) ? text(p) : command(p);
    }
  }

 private:
  void addBytes(size_t offset, size_t length, std::string note = {}) {
    // Bytes without a note grow the item before them, so several unreadable statements in a row
    // print as one block. A note needs an item of its own, since it is shown ahead of the item's
    // first byte.
    if (note.empty() && !items_.empty()) {
      Item& last = items_.back();
      if (last.kind == Item::Kind::Bytes && last.offset + last.length == offset) {
        last.length += length;
        return;
      }
    }
    Item item;
    item.offset = offset;
    item.length = length;
    item.note = std::move(note);
    items_.push_back(std::move(item));
  }

  // For statements whose length cannot be known: going on at a guessed offset would take operand
  // bytes for commands. Returning the page size stops run().
  size_t restAsBytes(size_t offset, std::string note) {
    addBytes(offset, bytes_.size() - offset, std::move(note));
    return bytes_.size();
  }

  // A space and 0xA0 to 0xDF take one byte, other values from 0x80 up take two. The second byte is
  // not examined: in 82 41 the 0x41 belongs to the character and is not a command letter.
  size_t text(size_t p) {
    size_t q = p;
    while (q < bytes_.size()) {
      const uint8_t c = bytes_[q];
      if (c == 0x20 || (c >= 0xA0 && c <= 0xDF)) {
        ++q;
      } else if (c >= 0x80) {
        // The unpaired byte is left out of the run. If text came before it, run() calls again at
        // this byte and the branch below lists it alone.
        if (q + 1 >= bytes_.size()) break;
        q += 2;
      } else {
        break;
      }
    }
    if (q == p) {  // a lead byte at the very end of the page
      addBytes(p, 1);
      return p + 1;
    }
    const auto run = bytes_.subspan(p, q - p);
    const std::string quoted = quoteSjis(std::string_view(reinterpret_cast<const char*>(run.data()), run.size()),
                                         SjisPairing::MessageText);
    if (!reassemblesTo("text " + quoted, run)) {
      addBytes(p, q - p);
      return q;
    }
    Item item;
    item.kind = Item::Kind::Text;
    item.offset = p;
    item.length = q - p;
    items_.push_back(std::move(item));
    return q;
  }

  size_t command(size_t p) {
    const auto letter = static_cast<char>(bytes_[p]);
    // A byte that is no command is passed over singly, and decoding resumes right behind it.
    if (script::slotForCommandByte(bytes_[p]) < 0) {
      addBytes(p, 1);
      return p + 1;
    }
    size_t q = p + 1;
    int sub = -1;
    if (script::takesSubcommand(letter)) {
      if (q >= bytes_.size()) return restAsBytes(p, "the page ends after a command letter");
      sub = bytes_[q++];
    }
    const script::CommandForm* form = core::findCommandForm(letter, sub);
    if (!form) {
      std::string name(1, letter);
      if (sub >= 0) name += std::isprint(sub) ? std::string(1, static_cast<char>(sub)) : " " + hex(sub);
      return restAsBytes(p, "'" + name + "' has no form in the command table: the rest of the page as bytes");
    }
    Item item;
    item.kind = Item::Kind::Command;
    item.offset = p;
    item.mnemonic = std::string(1, letter);
    if (sub >= 0) {
      // A letter or digit joins the mnemonic, other values become a leading operand: 'S' with 0x58
      // gives "SX", with 0x01 "S 0x1".
      if (std::isalnum(sub)) item.mnemonic += static_cast<char>(sub);
      else item.operands.push_back({hex(static_cast<uint32_t>(sub))});
    }
    // operand() clears this when it can measure an operand but the text could not reproduce its
    // exact spelling.
    canonical_ = true;
    bool within;
    // "*" marks commands whose layout depends on their own operand values or on earlier commands,
    // so no fixed signature describes them.
    if (form->operands == "*") {
      if (letter == '<') within = loopHead(q, item);
      else if (letter == '~') within = pageCall(q, item);
      else if (letter == '$') within = menuItem(q, item);
      else if (letter == 'S' && sub == 'X') within = lineFade(q, item);
      else if (letter == 'S' && sub == 'V') {
        auto shape = volumeShape(q);
        if (!shape) return restAsBytes(p, "'SV' with a computed selector: its length is known only when it runs");
        within = operands(*shape, q, item);
      } else {
        return restAsBytes(p, "'" + item.mnemonic + "' has a reader of its own that is not known here");
      }
    } else {
      std::string_view signature = form->operands;
      within = true;
      // "k" stands for a selector byte that picks the row holding the real signature. That
      // signature covers what follows the selector, so q moves past it first.
      if (signature == "k") {
        if (!need(q, 1)) return restAsBytes(p, "'" + item.mnemonic + "' runs past the end of the page");
        const script::CommandForm* row = core::findCommandForm(letter, sub, bytes_[q]);
        if (!row) {
          return restAsBytes(p, "'" + item.mnemonic + "' with selector " + std::to_string(bytes_[q]) +
                                    " has no form in the command table: the rest of the page as bytes");
        }
        item.operands.push_back({std::to_string(bytes_[q])});
        ++q;
        signature = row->operands;
      }
      within = operands(signature, q, item);
    }
    if (!within) return restAsBytes(p, "'" + item.mnemonic + "' runs past the end of the page");
    item.length = q - p;
    const auto encoded = bytes_.subspan(p, item.length);
    // The trial page has no labels, so addresses go in as numbers. On failure the length is still
    // known, and decoding goes on at q instead of giving up the rest of the page.
    if (!canonical_ || !reassemblesTo(formatCommand(item, [](const Operand& o) { return hex(o.value); }), encoded)) {
      addBytes(p, item.length);
      return q;
    }
    items_.push_back(std::move(item));
    return q;
  }

  bool need(size_t q, size_t count) const { return q + count <= bytes_.size(); }

  // Reads one operand at q and moves q past it. False means the length could not be established.
  // True can come without a new operand, in which case canonical_ has been cleared.
  bool operand(char kind, size_t& q, std::vector<Operand>& operands) {
    switch (kind) {
      case 'b':
        if (!need(q, 1)) return false;
        operands.push_back({std::to_string(bytes_[q])});
        q += 1;
        return true;
      case 'w':
        if (!need(q, 2)) return false;
        operands.push_back({std::to_string(bytes_[q] | (bytes_[q + 1] << 8))});
        q += 2;
        return true;
      case 'a':
        if (!need(q, 4)) return false;
        // The address is assumed to lie in the current page; pageCall() changes that afterwards
        // for calls.
        operands.push_back({{}, true, readLong(bytes_, q), number_});
        q += 4;
        return true;
      case 'e': {
        auto decoded = decodeExpression(bytes_, q);
        if (!decoded.withinPage) return false;
        q = decoded.end;
        if (decoded.value) operands.push_back({formatExpression(*decoded.value)});
        else canonical_ = false;
        return true;
      }
      // The 'v' letters accept the array form and the 'u' letters do not. The capitals have one
      // more byte behind the reference, normally the end byte.
      case 'v':
      case 'V':
      case 'u':
      case 'U': {
        auto decoded = decodeVariableReference(bytes_, q, kind == 'v' || kind == 'V');
        if (!decoded.withinPage) return false;
        q = decoded.end;
        if (decoded.canonical) operands.push_back({formatVariableReference(decoded.value)});
        else canonical_ = false;
        if (kind == 'V' || kind == 'U') {
          if (!need(q, 1)) return false;
          // Another value still takes up its place, so the length holds, but the command must then
          // be listed as bytes.
          if (bytes_[q] != kEnd) canonical_ = false;
          q += 1;
        }
        return true;
      }
      case 's': {
        size_t r = q;
        while (r < bytes_.size() && bytes_[r] != ':') r += bytes_[r] >= 0x80 ? 2 : 1;
        // A byte from 0x80 up takes the next one with it, so in 83 3A 3A the second 3A ends the
        // string. If such a byte is the last of the page, r lands one past the end, hence ">=".
        if (r >= bytes_.size()) return false;
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + q), r - q);
        operands.push_back({quoteSjis(text, SjisPairing::StringArgument)});
        q = r + 1;
        return true;
      }
      default:
        // An operand letter this disassembler does not know: the length
        // cannot be known either.
        return false;
    }
  }

  bool operands(std::string_view signature, size_t& q, Item& item) {
    for (char kind : signature) {
      // Operands already added before a failure do no harm, since command() then drops the whole
      // item.
      if (!operand(kind, q, item.operands)) return false;
    }
    return true;
  }

  bool loopHead(size_t& q, Item& item) {
    if (!need(q, 1)) return false;
    const uint8_t kind = bytes_[q];
    // The kind was read before this because operand() moves q past it. It is printed as the first
    // operand and also selects the ones that follow.
    return operand('b', q, item.operands) && operands(script::loopOperands(kind), q, item);
  }

  // 'SV': the selector expression and what its value adds; none when the
  // selector is not a plain number.
  std::optional<std::string> volumeShape(size_t q) const {
    // This only looks ahead: q is a copy, and operands() decodes the same expression again when
    // the command is read.
    auto decoded = decodeExpression(bytes_, q);
    if (!decoded.withinPage) return std::string("e");  // runs past the page either way
    if (!decoded.value || decoded.value->kind != Expression::Kind::Constant) return std::nullopt;
    return "e" + std::string(script::volumeOperands(static_cast<uint16_t>(decoded.value->value)));
  }

  bool lineFade(size_t& q, Item& item) {
    if (!need(q, 2)) return false;
    // The second of the two leading bytes decides what follows them, so it is read before q moves.
    const uint8_t sub = bytes_[q + 1];
    return operands("bb", q, item) && operands(script::lineFadeOperands(sub), q, item);
  }

  // '$' pairs: the first carries the item's address, the second nothing.
  bool menuItem(size_t& q, Item& item) {
    // Flipped before the lookup, so the first '$' of a page asks for the opening form. The state
    // carries over between commands, and every page starts closed because it has its own decoder.
    itemOpen_ = !itemOpen_;
    return operands(script::menuItemOperands(itemOpen_), q, item);
  }

  bool pageCall(size_t& q, Item& item) {
    if (!need(q, 2)) return false;
    const uint16_t word = static_cast<uint16_t>(bytes_[q] | (bytes_[q + 1] << 8));
    q += 2;
    const script::PageCallForm form = script::pageCallForm(word);
    switch (form) {
      // Here and for the return the word is not printed, as the mnemonic stands for it. The trial
      // in command() catches a word that the mnemonic does not give back.
      case script::PageCallForm::Fetch: item.mnemonic = "~ fetch"; break;
      case script::PageCallForm::Return: item.mnemonic = "~ return"; break;
      case script::PageCallForm::Call:
        item.mnemonic = "~ call";
        item.operands.push_back({std::to_string(word)});
        break;
    }
    if (!operands(script::pageCallOperands(form), q, item)) return false;
    // A call's address lies in the called page.
    if (form == script::PageCallForm::Call) item.operands.back().page = word;
    return true;
  }

  int number_;
  std::span<const uint8_t> bytes_;
  std::vector<Item>& items_;
  bool canonical_ = true;
  bool itemOpen_ = false;  // a '$' has opened a menu item
};

// `bytes` is a view into the caller's pages, which must outlive the listing. `targets` holds
// whatever offsets operands name, even ones where no label can stand.
struct Listing {
  std::span<const uint8_t> bytes;
  bool raw = false;
  std::vector<Item> items;
  std::set<size_t> targets;
  std::set<size_t> boundaries;  // offsets where a label can stand
};

// Offsets inside a text run where a character begins.
std::vector<size_t> characterStarts(std::span<const uint8_t> bytes, const Item& item) {
  std::vector<size_t> starts;
  for (size_t p = item.offset; p < item.offset + item.length;) {
    starts.push_back(p);
    const uint8_t c = bytes[p];
    // The steps must match those of PageDecoder::text(); otherwise a label could cut a character
    // in two.
    p += (c >= 0x80 && !(c >= 0xA0 && c <= 0xDF)) ? 2 : 1;
  }
  return starts;
}

// Offsets inside a command are never added: if a command covers 10 to 14, an address of 12 stays a
// number. Item starts are added whether or not anything points at them, which is why printing also
// consults the targets.
void findBoundaries(Listing& listing) {
  for (const Item& item : listing.items) {
    listing.boundaries.insert(item.offset);
    const size_t end = item.offset + item.length;
    if (item.kind == Item::Kind::Bytes) {
      for (auto it = listing.targets.upper_bound(item.offset); it != listing.targets.end() && *it < end; ++it) {
        listing.boundaries.insert(*it);
      }
    } else if (item.kind == Item::Kind::Text) {
      for (size_t start : characterStarts(listing.bytes, item)) {
        if (listing.targets.count(start)) listing.boundaries.insert(start);
      }
    }
  }
  // An address may point just behind the last byte, where no item starts.
  listing.boundaries.insert(listing.bytes.size());
}

class ScenarioPrinter {
 public:
  explicit ScenarioPrinter(std::map<int, Listing>& listings) : listings_(listings) {}

  bool resolves(int page, uint32_t value) const {
    auto it = listings_.find(page);
    return it != listings_.end() && it->second.targets.count(value) && it->second.boundaries.count(value);
  }

  std::string addressText(int page, uint32_t value) const { return resolves(page, value) ? labelName(value) : hex(value); }

  void listPage(int number, const Listing& listing, std::vector<ListingLine>& out) const {
    out.push_back(line(ListingLine::Kind::Page, number, 0, "page " + std::to_string(number) + (listing.raw ? " raw" : "")));
    if (!listing.raw) {
      const auto header = listing.bytes.first(4);
      // A header of four zeros is left out of the text.
      if (std::any_of(header.begin(), header.end(), [](uint8_t b) { return b != 0; })) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "header %02x %02x %02x %02x", header[0], header[1], header[2], header[3]);
        out.push_back(line(ListingLine::Kind::Header, number, 0, buffer));
      }
      const uint32_t start = readLong(listing.bytes, 4);
      if (start != kDefaultStart) {
        ListingLine startLine = line(ListingLine::Kind::Start, number, 4, "start " + addressText(number, start));
        startLine.numericAddress = !resolves(number, start);
        startLine.numericAddressPage = number;
        out.push_back(std::move(startLine));
      }
    }
    for (const Item& item : listing.items) listItem(number, listing, item, out);
    label(number, listing, listing.bytes.size(), out);
    out.push_back(line(ListingLine::Kind::Blank, number, listing.bytes.size(), ""));
  }

 private:
  static ListingLine line(ListingLine::Kind kind, int page, size_t offset, std::string text) {
    ListingLine result;
    result.kind = kind;
    result.page = page;
    result.offset = offset;
    result.text = std::move(text);
    return result;
  }

  void label(int number, const Listing& listing, size_t offset, std::vector<ListingLine>& out) const {
    if (listing.targets.count(offset) && listing.boundaries.count(offset)) {
      out.push_back(line(ListingLine::Kind::Label, number, offset, labelName(offset) + ":"));
    }
  }

  void listItem(int number, const Listing& listing, const Item& item, std::vector<ListingLine>& out) const {
    if (!item.note.empty()) out.push_back(line(ListingLine::Kind::Note, number, item.offset, "; " + item.note));
    if (item.kind == Item::Kind::Command) {
      label(number, listing, item.offset, out);
      ListingLine command = line(ListingLine::Kind::Command, number, item.offset, {});
      command.length = item.length;
      command.letter = static_cast<char>(listing.bytes[item.offset]);
      if (script::takesSubcommand(command.letter)) command.sub = listing.bytes[item.offset + 1];
      // The callback sets the numeric flags while the text is being built. With several unresolved
      // addresses, the page kept is that of the last one.
      command.text = formatCommand(
          item,
          [&](const Operand& o) {
            // '\\ 0' is the return, not an address.
            const bool subroutineReturn = command.letter == '\\' && o.value == 0;
            if (!resolves(o.page, o.value) && !subroutineReturn) {
              command.numericAddress = true;
              command.numericAddressPage = o.page;
            }
            return addressText(o.page, o.value);
          },
          &command.strings);
      out.push_back(std::move(command));
      return;
    }
    // Text and bytes are cut where a label stands and, for bytes, every 16.
    const size_t end = item.offset + item.length;
    size_t piece = item.offset;
    while (piece < end) {
      label(number, listing, piece, out);
      auto next = listing.boundaries.upper_bound(piece);
      size_t stop = next == listing.boundaries.end() ? end : std::min(*next, end);
      // Rows count from the last cut, not from multiples of 16. Bytes 40 to 79 with a target at 50
      // give rows 40 to 49, 50 to 65 and 66 to 79.
      if (item.kind == Item::Kind::Bytes) stop = std::min(stop, piece + kBytesPerLine);
      const auto bytes = listing.bytes.subspan(piece, stop - piece);
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (item.kind == Item::Kind::Text) {
        ListingLine text = line(ListingLine::Kind::Text, number, piece, "text " + quoteSjis(view, SjisPairing::MessageText));
        text.length = bytes.size();
        text.messageText = std::string(view);
        out.push_back(std::move(text));
      } else {
        std::string hexBytes = "bytes";
        for (uint8_t b : bytes) {
          char buffer[4];
          std::snprintf(buffer, sizeof buffer, " %02x", b);
          hexBytes += buffer;
        }
        ListingLine raw = line(ListingLine::Kind::Bytes, number, piece, std::move(hexBytes));
        raw.length = bytes.size();
        out.push_back(std::move(raw));
      }
      piece = stop;
    }
  }

  std::map<int, Listing>& listings_;
};

}  // namespace

std::vector<ListingLine> listScenario(const ScenarioPages& pages) {
  std::map<int, Listing> listings;
  for (const auto& [number, bytes] : pages) {
    Listing& listing = listings[number];
    listing.bytes = bytes;
    listing.raw = bytes.size() < kHeaderSize;
    PageDecoder(number, bytes, listing.items).run(listing.raw ? 0 : kHeaderSize);
  }
  for (auto& [number, listing] : listings) {
    // The start address counts as a target too, so that the "start" line can name a label.
    if (!listing.raw && readLong(listing.bytes, 4) != kDefaultStart) listing.targets.insert(readLong(listing.bytes, 4));
    for (const Item& item : listing.items) {
      for (const Operand& operand : item.operands) {
        if (!operand.isAddress) continue;
        auto target = listings.find(operand.page);
        // Offsets past the page end are stored as well and are turned down later by resolves().
        // Addresses into a page that is not in the set stay numbers.
        if (target != listings.end()) target->second.targets.insert(operand.value);
      }
    }
  }
  for (auto& [number, listing] : listings) findBoundaries(listing);
  ScenarioPrinter printer(listings);
  std::vector<ListingLine> lines;
  for (const auto& [number, listing] : listings) printer.listPage(number, listing, lines);
  return lines;
}

std::string joinListing(const std::vector<ListingLine>& lines) {
  std::string out;
  for (const ListingLine& line : lines) {
    if (line.indented()) out += kIndent;
    out += line.text;
    out += "\n";
  }
  return out;
}

std::string disassembleScenario(const ScenarioPages& pages) { return joinListing(listScenario(pages)); }

// The page is listed as a set of one, so calls into other pages keep numeric addresses.
std::string disassemblePage(int number, std::span<const uint8_t> bytes) {
  ScenarioPages pages;
  pages[number] = std::vector<uint8_t>(bytes.begin(), bytes.end());
  return disassembleScenario(pages);
}

}  // namespace vantor::testkit
