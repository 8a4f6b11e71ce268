// Translations from arbitrary PO text, applied to the demo game: whatever
// the catalogue says, the translated listing assembles, and an entry it
// cannot encode is reported, never written. A catalogue that changes no
// page leaves the listing as it was, which assembles (checked once).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testkit/scenario_assembler.h"
#include "testkit/scenario_disassembler.h"
#include "tools/po_file.h"
#include "tools/text_catalog.h"
#include "tools/text_fit.h"

namespace {

struct Demo {
  std::vector<vantor::testkit::ListingLine> lines;
  std::vector<vantor::tools::GameText> texts;
  std::optional<vantor::tools::TextIndex> index;
};

const Demo& demo() {
  static const Demo& game = *[] {
    std::ifstream in(VANTOR_SOURCE_DIR "/demo/demo.vsa", std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto* d = new Demo;  // kept to the end: the index points into its texts
    d->lines = vantor::testkit::listScenario(vantor::testkit::assembleOrThrow(source, "demo.vsa"));
    d->texts = vantor::tools::collectTexts(d->lines);
    d->index.emplace(d->texts);
    vantor::testkit::assembleOrThrow(vantor::testkit::joinListing(d->lines), "demo listing");
    return d;
  }();
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Demo& game = demo();
  std::vector<vantor::tools::PoError> errors;
  const auto catalogue = vantor::tools::readPo(std::string_view(reinterpret_cast<const char*>(data), size), errors);
  // The catalogue writes only into the pages it reports changed: the
  // listing is copied back from the demo's only after such an input.
  static auto& lines = *new std::vector<vantor::testkit::ListingLine>(game.lines);
  const auto report = vantor::tools::applyCatalogue(catalogue, *game.index, lines);
  // The demo's own listing assembled at the start: only a changed one is
  // assembled again (whole, for the calls between its pages).
  if (report.changedPages.empty()) return 0;
  struct Restore {
    const Demo& game;
    ~Restore() { lines = game.lines; }
  } restore{game};
  vantor::tools::findOverflows(lines);
  const auto assembled = vantor::testkit::assembleScenario(vantor::testkit::joinListing(lines), "fuzz");
  if (!assembled.ok()) {
    for (const auto& error : assembled.errors) std::fprintf(stderr, "%s\n", vantor::testkit::describe(error).c_str());
    std::abort();
  }
  return 0;
}
