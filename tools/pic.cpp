// vantor-tool pic: the three picture formats.
//   info     the format and header of a picture file
//   topng    a picture file as a PNG (PM 16-bit alpha kept as PNG alpha)
//   frompng  a PNG as a PM 8-bit, PM 16-bit, planar or bitmap picture
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/picture_decoder.h"
#include "testkit/picture_images.h"
#include "testkit/picture_png.h"
#include "tools/verbs.h"

namespace vantor::tools {
namespace {

constexpr const char* kUsage =
    "usage: vantor-tool pic info PICTURE\n"
    "       vantor-tool pic topng PICTURE OUT.png\n"
    "       vantor-tool pic frompng IN.png OUT --format pm8|pm16|planar|bmp8|bmp24\n"
    "                               [--x N] [--y N] [--bank B] [--no-alpha]\n"
    "  info      format, depth, position and size, and the format's own fields\n"
    "  topng     the decoded picture as a PNG (PM 16-bit alpha as PNG alpha)\n"
    "  frompng   PM 8-bit (up to 224 colours, palette entries 16 to 239), PM 16-bit\n"
    "            (with the PNG's alpha unless --no-alpha), planar 16-colour (width and\n"
    "            x multiples of 8; --bank 0..15, default 1), bitmaps of 8 or 24 bits;\n"
    "            --x and --y give the stored position (PM and planar)\n"
    "Exit status: 0 done, 1 the files could not be read, decoded or written, 2 bad usage.\n";

// Returns the exit status, so a caller can print the message and leave with one return statement.
// The runners keep 2 for bad usage and 1, from failure(), for trouble with the files, as kUsage
// promises.
int usageError(const char* message) {
  std::fprintf(stderr, "pic: %s\n%s", message, kUsage);
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "pic: %s\n", message.c_str());
  return 1;
}

bool wantsHelp(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

// An empty file gives an empty vector, which differs from nullopt: only a failed open or a read
// error counts as unreadable.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The flush comes before the test because buffered bytes may meet a full disk only when they are
  // pushed out. A failed open also ends here, since the stream then stays in its failed state.
  return static_cast<bool>(out.flush());
}

// Accepts a whole decimal number within low and high, both included. "12x" fails because end stops
// at the x, and an empty text fails because end never moves. Numbers too big for long are clamped
// by strtol to its limits, which lie outside the ranges asked for here. value is overwritten even
// when the result is false, so callers must test the result first.
bool parseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

int runInfo(int argc, char** argv) {
  if (argc != 1) return usageError("info needs one picture");
  auto data = readFile(argv[0]);
  if (!data) return failure(std::string(argv[0]) + ": cannot be read");
  archive::PictureDecoder decoder;
  archive::PictureFormat format = decoder.decodePicture(*data, true);
  // Tells two failures apart: data that is recognised as a picture but does not decode is reported
  // as damaged, while data that is not recognised falls to the default case below.
  if (format == archive::PictureFormat::None && archive::recognisePicture(*data) != archive::PictureFormat::None)
    return failure(std::string(argv[0]) + ": the header is damaged");
  switch (format) {
    case archive::PictureFormat::Pm: {
      const auto& pm = decoder.pm();
      std::printf("format pm\ndepth %d\nx %d\ny %d\nwidth %d\nheight %d\npalette_mask 0x%04x\n", pm.depth, pm.x, pm.y,
                  pm.width, pm.height, pm.paletteMask);
      // The same auxOffset field is reported under two names: at depth 16 it tells whether there
      // is alpha, at other depths whether there is a palette. Zero means absent.
      std::printf("%s %s\n", pm.depth == 16 ? "alpha" : "palette", pm.auxOffset != 0 ? "yes" : "no");
      break;
    }
    case archive::PictureFormat::Planar: {
      const auto& planar = decoder.planar();
      std::printf("format planar\ndepth 4\nx %d\ny %d\nwidth %d\nheight %d\nbank %d\n", planar.x, planar.y,
                  planar.width, planar.height, planar.bank);
      break;
    }
    case archive::PictureFormat::Bitmap: {
      const auto& bitmap = decoder.bitmap();
      std::printf("format bmp\ndepth %d\nx 0\ny 0\nwidth %d\nheight %d\n", bitmap.bitCount, bitmap.width,
                  bitmap.height);
      break;
    }
    default:
      return failure(std::string(argv[0]) + ": not a picture");
  }
  return 0;
}

int runToPng(int argc, char** argv) {
  if (argc != 2) return usageError("topng needs a picture and an output file");
  auto data = readFile(argv[0]);
  if (!data) return failure(std::string(argv[0]) + ": cannot be read");
  testkit::RgbaImage image;
  std::string error;
  if (!testkit::decodeToImage(*data, image, error)) return failure(std::string(argv[0]) + ": " + error);
  bool alpha = false;
  // Looks at every fourth byte from index 3, the alpha of each pixel, so two pixels mean bytes 3
  // and 7. One value other than 255 is enough to make writePng receive true; a fully opaque
  // picture passes false.
  for (size_t i = 3; i < image.rgba.size(); i += 4) alpha = alpha || image.rgba[i] != 255;
  if (!testkit::writePng(argv[1], image, alpha, error)) return failure(error);
  return 0;
}

// Options and file names may come in any order; the first name is the input and the second the
// output. The arguments are checked in full before the PNG is opened, so a usage error returns 2
// without touching a file.
int runFromPng(int argc, char** argv) {
  std::vector<const char*> files;
  std::string formatName;
  testkit::PictureOptions options;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    long value = 0;
    if (arg == "--no-alpha") {
      options.withAlpha = false;
    } else if (arg == "--format" || arg == "--x" || arg == "--y" || arg == "--bank") {
      if (i + 1 >= argc) return usageError(("missing value after " + arg).c_str());
      // Taking the value here, with the index moved on, keeps "--x -8" working: the loop never
      // sees "-8" and so cannot mistake it for an unknown option.
      const char* next = argv[++i];
      if (arg == "--format") {
        formatName = next;
      } else if (arg == "--bank") {
        if (!parseNumber(next, 0, 15, value)) return usageError("--bank takes 0 to 15");
        options.bank = static_cast<uint8_t>(value);
      } else {
        // These limits are those of a signed 16-bit number, so the cast to int32_t below cannot
        // lose anything.
        if (!parseNumber(next, -32768, 32767, value)) return usageError((arg + " takes a number").c_str());
        (arg == "--x" ? options.x : options.y) = static_cast<int32_t>(value);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError(("unknown option " + arg).c_str());
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) return usageError("frompng needs an input PNG and an output file");
  testkit::PictureKind kind;
  if (!testkit::parsePictureKind(formatName, kind)) return usageError("--format must be pm8, pm16, planar, bmp8 or bmp24");
  testkit::RgbaImage image;
  std::string error;
  if (!testkit::readPng(files[0], image, error)) return failure(error);
  std::vector<uint8_t> picture = testkit::encodePicture(image, kind, options, error);
  // An empty result is the sign of a failed encoding, with the reason in error. Since writeFile
  // truncates its target, leaving here keeps an existing output file as it was.
  if (picture.empty()) return failure(std::string(files[0]) + ": " + error);
  if (!writeFile(files[1], picture)) return failure(std::string(files[1]) + ": cannot be written");
  return 0;
}

}  // namespace

int runPic(int argc, char** argv) {
  if (argc < 2) return usageError("missing sub-command");
  // Help is looked for before the sub-command is chosen, otherwise "pic topng --help" would fail
  // on its argument count. The runners then get only what follows their name, so their argv[0] is
  // the first real argument.
  if (wantsHelp(argc - 1, argv + 1)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string verb = argv[1];
  if (verb == "info") return runInfo(argc - 2, argv + 2);
  if (verb == "topng") return runToPng(argc - 2, argv + 2);
  if (verb == "frompng") return runFromPng(argc - 2, argv + 2);
  return usageError(("unknown sub-command '" + verb + "'").c_str());
}

}  // namespace vantor::tools
