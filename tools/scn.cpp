// vantor-tool scn: scenario pages to and from the readable assembly.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/game_builder.h"
#include "testkit/scenario_assembler.h"
#include "testkit/scenario_disassembler.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: vantor-tool scn asm SOURCE.vsa -o OUTDIR [--pages-dir]\n"
    "       vantor-tool scn disasm (GAME_DIR | VOLUME.QRC | --page FILE) [PAGE...]\n"
    "\n"
    "asm     assembles SOURCE and writes OUTDIR/ADISK.QRC holding its pages;\n"
    "        with --pages-dir, one file per page instead (OUTDIR/page0001.bin ...).\n"
    "disasm  prints the assembly of the scenario pages of a game directory or\n"
    "        of a volume set given by its first volume (all pages, or the PAGEs\n"
    "        named); with --page, of one page file (as page PAGE, default 1).\n"
    "Exit status: 0 done, 1 failed (errors as FILE:LINE: message), 2 bad usage.\n";

// Hands the status back so that callers can print and leave in one statement: standard output with
// kOk when help was asked for, standard error with kBadUsage otherwise.
int usage(FILE* out, int status) {
  std::fputs(kUsage, out);
  return status;
}

// On failure the string may be untouched or hold part of the file, so its content counts only when
// this returns true.
bool readFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The whole argument must be a decimal number: "12x" fails because end stops at the x, and ""
// because end never moves. A number too big for long comes back from strtol as its limit value and
// fails the range test. The output is set only on success.
bool parsePageNumber(const char* text, int& number) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 8191) return false;
  number = static_cast<int>(value);
  return true;
}

// Stops at the first page that fails; files written before it stay. Files of the same name are
// replaced, but pages left in the directory by an earlier run are not removed.
bool writePageFiles(const std::filesystem::path& directory, const testkit::ScenarioPages& pages, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    error = "cannot create " + directory.string() + ": " + ec.message();
    return false;
  }
  for (const auto& [number, bytes] : pages) {
    char name[32];
    // Padding to four digits covers the range up to 8191 and keeps the names in page order: page 7
    // becomes page0007.bin.
    std::snprintf(name, sizeof name, "page%04d.bin", number);
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the stream can be tested only afterwards. A
    // file that could not be opened is caught by the same test.
    out.close();
    if (!out) {
      error = "cannot write " + (directory / name).string();
      return false;
    }
  }
  return true;
}

int runAsm(int argc, char** argv) {
  const char* source = nullptr;
  const char* output = nullptr;
  bool pagesDir = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return usage(stdout, kOk);
    // The word after -o is taken as it stands, even if it starts with a dash. As the last argument
    // -o has no value and falls through to the error branch.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (std::strcmp(argv[i], "--pages-dir") == 0) {
      pagesDir = true;
    } else if (argv[i][0] != '-' && !source) {
      source = argv[i];
    } else {
      std::fprintf(stderr, "scn asm: unexpected argument '%s'\n", argv[i]);
      return usage(stderr, kBadUsage);
    }
  }
  if (!source || !output) return usage(stderr, kBadUsage);
  std::string text;
  if (!readFile(source, text)) {
    std::fprintf(stderr, "scn asm: cannot read %s\n", source);
    return kFailed;
  }
  auto result = testkit::assembleScenario(text, source);
  if (!result.ok()) {
    // Each error is listed, not just the first, and the return comes before any output is written.
    for (const auto& error : result.errors) std::fprintf(stderr, "%s\n", testkit::describe(error).c_str());
    return kFailed;
  }
  std::string error;
  testkit::GameFiles files;
  files.pages = std::move(result.pages);
  const bool written = pagesDir ? writePageFiles(output, files.pages, error) : testkit::writeGame(output, files, error);
  if (!written) {
    std::fprintf(stderr, "scn asm: %s\n", error.c_str());
    return kFailed;
  }
  return kOk;
}

// What a positional argument means depends on --page, which may come after it, so they are
// gathered first and sorted out once the loop is done. Without --page the first one is the input
// and the rest are page numbers; with it they are page numbers only.
int runDisasm(int argc, char** argv) {
  const char* pageFile = nullptr;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return usage(stdout, kOk);
    if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && !pageFile) {
      pageFile = argv[++i];
    } else if (argv[i][0] != '-') {
      positional.push_back(argv[i]);
    } else {
      std::fprintf(stderr, "scn disasm: unexpected argument '%s'\n", argv[i]);
      return usage(stderr, kBadUsage);
    }
  }
  const char* input = nullptr;
  if (!pageFile) {
    if (positional.empty()) return usage(stderr, kBadUsage);
    input = positional.front();
    positional.erase(positional.begin());
  }
  std::vector<int> wanted;
  for (const char* text : positional) {
    int number = 0;
    if (!parsePageNumber(text, number)) {
      std::fprintf(stderr, "scn disasm: '%s' is not a page number (1 to 8191)\n", text);
      return usage(stderr, kBadUsage);
    }
    wanted.push_back(number);
  }
  testkit::ScenarioPages pages;
  if (pageFile) {
    // A page file holds one page, so at most one number can be given to it. With none it is listed
    // as page 1.
    if (wanted.size() > 1) return usage(stderr, kBadUsage);
    std::string bytes;
    if (!readFile(pageFile, bytes)) {
      std::fprintf(stderr, "scn disasm: cannot read %s\n", pageFile);
      return kFailed;
    }
    pages[wanted.empty() ? 1 : wanted.front()].assign(bytes.begin(), bytes.end());
  } else {
    std::string error;
    auto entries = testkit::readScenarioVolumes(input, error);
    if (!entries) {
      std::fprintf(stderr, "scn disasm: %s\n", error.c_str());
      return kFailed;
    }
    if (wanted.empty()) {
      pages = std::move(*entries);
    } else {
      // Pages are stored under their number, so one named twice is listed once. A single page that
      // is not there ends the command before anything is printed.
      for (int number : wanted) {
        auto found = entries->find(number);
        if (found == entries->end()) {
          std::fprintf(stderr, "scn disasm: page %d is not in %s\n", number, input);
          return kFailed;
        }
        pages[number] = found->second;
      }
    }
  }
  const std::string text = testkit::disassembleScenario(pages);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Output may still sit in the buffer after fwrite, so the flush is what brings an error such as
  // a full disk to light in the exit status.
  return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace

// Dropping one argument makes the verb argv[0] for runAsm and runDisasm, which is why their loops
// start at 1.
int runScn(int argc, char** argv) {
  if (argc < 2) return usage(stderr, kBadUsage);
  const char* verb = argv[1];
  if (std::strcmp(verb, "-h") == 0 || std::strcmp(verb, "--help") == 0) return usage(stdout, kOk);
  if (std::strcmp(verb, "asm") == 0) return runAsm(argc - 1, argv + 1);
  if (std::strcmp(verb, "disasm") == 0) return runDisasm(argc - 1, argv + 1);
  std::fprintf(stderr, "scn: unknown verb '%s'\n", verb);
  return usage(stderr, kBadUsage);
}

}  // namespace vantor::tools
