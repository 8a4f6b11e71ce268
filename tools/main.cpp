// vantor-tool: archives, pictures, scenarios and save files.
#include <cstdio>
#include <cstring>

#include "tools/verbs.h"

namespace {

// The stream is a parameter because requested help belongs on stdout, while the same text after a
// mistake goes to stderr with exit status 2.
void usage(FILE* out) {
  std::fputs(
      "usage: vantor-tool VERB ...\n"
      "  qrc list|extract|pack   archive volumes\n"
      "  scn asm|disasm          scenario pages and their assembly\n"
      "  pic info|topng|frompng  pictures (PM, planar, bitmap) and PNG\n"
      "  text extract|insert     the game's texts to a PO catalogue and back\n"
      "  save dump               save files as JSON\n"
      "  explore GAME_DIR        replay every sequence of menu choices and report each path\n"
      "Every verb takes --help.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
    usage(stdout);
    return 0;
  }
  // Dropping the program name makes the verb argv[0] for its runner: "vantor-tool qrc list A"
  // arrives as argc 3 with "qrc", "list", "A". The runners look for their sub-command at argv[1],
  // so this shift must stay in step with them. Their return value becomes the exit status.
  if (std::strcmp(argv[1], "qrc") == 0) return vantor::tools::runQrc(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "scn") == 0) return vantor::tools::runScn(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "pic") == 0) return vantor::tools::runPic(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "text") == 0) return vantor::tools::runText(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "save") == 0) return vantor::tools::runSave(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "explore") == 0) return vantor::tools::runExplore(argc - 1, argv + 1);
  std::fprintf(stderr, "vantor-tool: unknown verb '%s'\n", argv[1]);
  usage(stderr);
  return 2;
}
