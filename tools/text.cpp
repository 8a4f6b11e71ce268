// vantor-tool text: the texts a player reads, out to a PO catalogue and a
// translated catalogue back into a copy of the game.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/volume_format.h"
#include "testkit/game_builder.h"
#include "testkit/scenario_assembler.h"
#include "testkit/scenario_disassembler.h"
#include "tools/po_file.h"
#include "tools/text_catalog.h"
#include "tools/text_fit.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0;
// Also returned when work was done but something needs attention: insert may have written its copy
// and still end with this status because some entries were turned down.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: vantor-tool text extract GAME_DIR [-o FILE.po]\n"
    "       vantor-tool text insert GAME_DIR FILE.po -o OUT_DIR\n"
    "       vantor-tool text insert GAME_DIR FILE.po --check\n"
    "\n"
    "extract  writes every text the player reads (message text, menu items, the\n"
    "         strings of MS, MT, MI and NT) as a PO catalogue in UTF-8, to FILE.po\n"
    "         or standard output; msgctxt is page:position.\n"
    "insert   writes a copy of GAME_DIR with the translations of FILE.po: every\n"
    "         page reassembled with its addresses moved, everything else copied\n"
    "         byte for byte. ASCII in a message becomes full width; \\n in a\n"
    "         message starts a new line. Entries that cannot be encoded, and pages\n"
    "         whose addresses cannot all be proven, are reported and left as they were.\n"
    "--check  writes nothing: lists untranslated and fuzzy entries and the lines\n"
    "         that would run past the message window's edge.\n"
    "Exit status: 0 done, 1 failed or problems found, 2 bad usage.\n";

int usage(FILE* out, int status) {
  std::fputs(kUsage, out);
  return status;
}

bool readText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The state is read after close, since buffered bytes may fail to reach the disk only then. A
// failed open ends up as false in the same way.
bool writeBytes(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return static_cast<bool>(out);
}

// Copies the data and leaves the volume set as it is, because runInsert later puts changed pages
// back into that set and writes it out again.
testkit::ScenarioPages pagesOf(const archive::VolumeSet& set) {
  testkit::ScenarioPages pages;
  for (const auto& entry : set.entries) pages[entry.entry] = entry.data;
  return pages;
}

// The way through is volumes, pages, listing, texts, catalogue, PO text. The PO text is built
// whole in memory before the output file is opened, so a game that cannot be read does not cost an
// existing catalogue.
int runExtract(int argc, char** argv) {
  const char* game = nullptr;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return usage(stdout, kOk);
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] != '-' && !game) {
      game = argv[i];
    } else {
      std::fprintf(stderr, "text extract: unexpected argument '%s'\n", argv[i]);
      return usage(stderr, kBadUsage);
    }
  }
  if (!game) return usage(stderr, kBadUsage);
  std::string error;
  auto volumes = testkit::readScenarioVolumeSet(game, error);
  if (!volumes) {
    std::fprintf(stderr, "text extract: %s\n", error.c_str());
    return kFailed;
  }
  const auto lines = testkit::listScenario(pagesOf(volumes->set));
  const std::string po = writePo(catalogueOf(collectTexts(lines)));
  if (!output) {
    std::fwrite(po.data(), 1, po.size(), stdout);
    return std::fflush(stdout) == 0 ? kOk : kFailed;
  }
  if (!writeBytes(output, po.data(), po.size())) {
    std::fprintf(stderr, "text extract: cannot write %s\n", output);
    return kFailed;
  }
  return kOk;
}

// Copies the game directory, then writes the scenario volumes over their
// copies under the same names.
bool writeTranslatedGame(const fs::path& game, const fs::path& out, const testkit::ScenarioVolumeSet& volumes,
                         std::string& error) {
  // The volumes are encoded in memory before the disk is touched, so a failure here leaves OUT_DIR
  // as it was.
  std::vector<std::vector<uint8_t>> bytes;
  if (!archive::writeVolumes(volumes.set, bytes, error)) return false;
  std::error_code ec;
  fs::create_directories(out, ec);
  // Overwriting lets the command run again into the same OUT_DIR. Files there that the game does
  // not have are kept.
  fs::copy(game, out, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + game.string() + " to " + out.string() + ": " + ec.message();
    return false;
  }
  // This must follow the copy, which would otherwise put the original volumes back over the
  // translated ones. Encoded volume i belongs to files[i]; only its file name is used, so the
  // write lands in the output directory and not beside the source.
  for (size_t i = 0; i < bytes.size() && i < volumes.files.size(); ++i) {
    const fs::path target = out / volumes.files[i].filename();
    if (!writeBytes(target, bytes[i].data(), bytes[i].size())) {
      error = "cannot write " + target.string();
      return false;
    }
  }
  return true;
}

// Compares what the paths lead to rather than their spelling, so "game" and "./game" count as the
// same. A directory that does not exist yet cannot be the same, and a file system error also gives
// false.
bool sameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Both modes run the same steps up to applyCatalogue, which edits the listing in memory. After
// that --check only reports on the edited listing, while -o assembles it and writes the copy.
int runInsert(int argc, char** argv) {
  std::vector<const char*> positional;
  const char* output = nullptr;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return usage(stdout, kOk);
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (argv[i][0] != '-') {
      positional.push_back(argv[i]);
    } else {
      std::fprintf(stderr, "text insert: unexpected argument '%s'\n", argv[i]);
      return usage(stderr, kBadUsage);
    }
  }
  // Exactly one of -o and --check must be given, with the game directory and the catalogue as the
  // only positional arguments.
  if (positional.size() != 2 || (!output && !check) || (output && check)) return usage(stderr, kBadUsage);
  const fs::path game = positional[0];
  const char* poPath = positional[1];
  // The game directory is the source of the copy, and writing into it would replace the original
  // volumes. This is turned down as bad usage, before anything is read.
  if (output && sameDirectory(game, output)) {
    std::fprintf(stderr, "text insert: OUT_DIR must not be the game directory\n");
    return kBadUsage;
  }
  std::string error;
  auto volumes = testkit::readScenarioVolumeSet(game, error);
  if (!volumes) {
    std::fprintf(stderr, "text insert: %s\n", error.c_str());
    return kFailed;
  }
  std::string poText;
  if (!readText(poPath, poText)) {
    std::fprintf(stderr, "text insert: cannot read %s\n", poPath);
    return kFailed;
  }
  std::vector<PoError> poErrors;
  const PoFile catalogue = readPo(poText, poErrors);
  for (const PoError& e : poErrors) std::fprintf(stderr, "%s:%d: %s\n", poPath, e.line, e.message.c_str());
  // A catalogue with even one syntax error is not applied at all; the loop above has listed each
  // error first.
  if (!poErrors.empty()) return kFailed;

  const testkit::ScenarioPages original = pagesOf(volumes->set);
  auto lines = testkit::listScenario(original);
  // The texts hold indices into lines as they stand now. applyCatalogue may split a message into
  // several lines, so these indices must not be used on the listing afterwards.
  const auto texts = collectTexts(lines);
  const InsertReport report = applyCatalogue(catalogue, texts, lines);
  for (const std::string& problem : report.problems) std::fprintf(stderr, "%s: %s\n", poPath, problem.c_str());

  if (check) {
    // This walks the catalogue itself, so it also names entries that applyCatalogue turned down as
    // problems. The list can therefore be longer than the counts in the summary. As in
    // applyCatalogue, an empty entry counts as untranslated even if it is marked fuzzy.
    for (const PoEntry& entry : catalogue.entries) {
      if (entry.text.empty()) std::printf("untranslated %s (line %d)\n", entry.context.c_str(), entry.line);
      else if (entry.fuzzy()) std::printf("fuzzy %s (line %d)\n", entry.context.c_str(), entry.line);
    }
    // The lines already carry the accepted translations, so the widths measured are those of the
    // translated text.
    const auto overflows = findOverflows(lines);
    for (const LineOverflow& o : overflows) {
      std::printf("too wide %s: the line ends at x %d, the window at %d (font size %d)\n",
                  textContext(o.page, o.offset).c_str(), o.right, o.limit, o.fontSize);
    }
    std::printf("%d translated, %d untranslated, %d fuzzy, %zu too wide, %zu problems\n", report.translated,
                report.untranslated, report.fuzzy, overflows.size(), report.problems.size());
    // Untranslated and fuzzy entries alone do not make the check fail; problems and lines that are
    // too wide do.
    return report.problems.empty() && overflows.empty() ? kOk : kFailed;
  }

  // The whole listing is assembled, not just the changed pages, so that addresses pointing from
  // one page into another are worked out afresh. The catalogue's path serves as the source name in
  // error messages.
  auto assembled = testkit::assembleScenario(testkit::joinListing(lines), poPath);
  if (!assembled.ok()) {
    for (const auto& e : assembled.errors) std::fprintf(stderr, "%s\n", testkit::describe(e).c_str());
    std::fprintf(stderr, "text insert: the translated pages do not assemble; nothing written\n");
    return kFailed;
  }
  for (auto& entry : volumes->set.entries) {
    // Pages without a changed text keep their original bytes, although they too have just been
    // assembled.
    if (!report.changedPages.count(entry.entry)) continue;
    auto page = assembled.pages.find(entry.entry);
    if (page != assembled.pages.end()) entry.data = std::move(page->second);
  }
  if (!writeTranslatedGame(game, output, *volumes, error)) {
    std::fprintf(stderr, "text insert: %s\n", error.c_str());
    return kFailed;
  }
  std::fprintf(stderr, "text insert: %d translated, %d untranslated, %d fuzzy; %zu pages changed\n", report.translated,
               report.untranslated, report.fuzzy, report.changedPages.size());
  // The copy has been written by now. A failure status here means that some entries were left out
  // of it, not that it is absent.
  return report.problems.empty() ? kOk : kFailed;
}

}  // namespace

// The verb is passed on as argv[0] of the rest, which is what the argument loops of runExtract and
// runInsert expect.
int runText(int argc, char** argv) {
  if (argc < 2) return usage(stderr, kBadUsage);
  const char* verb = argv[1];
  if (std::strcmp(verb, "-h") == 0 || std::strcmp(verb, "--help") == 0) return usage(stdout, kOk);
  if (std::strcmp(verb, "extract") == 0) return runExtract(argc - 1, argv + 1);
  if (std::strcmp(verb, "insert") == 0) return runInsert(argc - 1, argv + 1);
  std::fprintf(stderr, "text: unknown verb '%s'\n", verb);
  return usage(stderr, kBadUsage);
}

}  // namespace vantor::tools
