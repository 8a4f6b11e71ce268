// Damaged copies of the demo game, as an attacker would make them:
// truncated volumes, flipped bytes, size and pointer fields set to
// 0xFFFFFFFF, pictures placed at the ends of the coordinate range, the
// longest fade. Each copy runs headless through its first scene (the
// volumes' tables, the first pictures and fades); every run must end by
// itself in time, write its end state and print no sanitizer report.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "archive/picture_writer.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;

// Real time for one engine run, handed to runProgram and printed when a run overstays. The
// engine's own --max-steps and --max-time bound a run from inside; this limit also ends one that
// hangs where it no longer looks at them.
constexpr auto kWallLimit = std::chrono::seconds(60);

// What expectCleanEnd judges. The defaults describe a failed run: not in time, a status that is
// neither 0 nor 1, and a state without a reason.
struct Outcome {
  bool inTime = false;
  int status = -1;
  std::string err;
  Json state;
};

// Runs the engine on game and gathers its result. The extra options follow the defaults and the
// game path stays last, so a case can name an option again: the fade cases give --max-time 3000
// after the 400 set here.
Outcome runLimited(const TempDir& work, const std::string& game, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--headless", "--config-dir", (work / "config").string(), "--state-out",
                                   (work / "state.json").string(), "--max-steps", "200000", "--max-time", "400"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(game);
  const ProgramResult result = runProgram(VANTOR_BINARY, args, {}, kWallLimit);
  Outcome outcome;
  outcome.inTime = !result.timedOut;
  outcome.status = result.status;
  outcome.err = result.err;
  // A state file that does not parse leaves the default Json in place, and the check for a reason
  // in expectCleanEnd then reports the missing end state.
  if (auto parsed = parseJson(readFile(work / "state.json"))) outcome.state = *parsed;
  return outcome;
}

// Searches the error output because the status alone is not enough: UndefinedBehaviorSanitizer by
// default prints "runtime error:" and lets the program go on to a normal exit. "terminate called"
// is what the C++ runtime prints for an uncaught exception.
bool sanitizerSpoke(const std::string& err) {
  for (const char* mark : {"runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                           "terminate called"}) {
    if (err.find(mark) != std::string::npos) return true;
  }
  return false;
}

using Damage = std::function<void(const fs::path& game)>;

// Shared by all workers of one runAll, hence the atomics. A run counts in clean only if it passed
// every check, so clean never exceeds runs.
struct Tally {
  std::atomic<int> runs{0};
  std::atomic<int> clean{0};
};

// One run, prepared by the test and carried out later on a worker thread. The damage must
// therefore hold its data by value and change nothing but the game folder it is given.
struct Case {
  std::string what;
  Damage damage;
  std::vector<std::string> extra;
};

// Declared ahead because runAll calls it. The default for extra belongs here alone; C++ does not
// allow it to be repeated at the definition.
void expectCleanEnd(const std::string& what, const Damage& damage, Tally& tally,
                    const std::vector<std::string>& extra = {});

// Runs the cases side by side, one per core: each is a whole engine run.
void runAll(const std::vector<Case>& cases, Tally& tally) {
  // The next case to hand out. Each fetch-and-increment gives an index to one worker only, so no
  // case runs twice, and a slow case does not hold up the others.
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0 when the number is unknown; the lower bound of 2 still gives
  // workers then.
  const unsigned count = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned w = 0; w < count; ++w) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < cases.size(); i = next++) {
        expectCleanEnd(cases[i].what, cases[i].damage, tally, cases[i].extra);
      }
    });
  }
  // The workers use next, cases and tally by reference, so they must be done before this function
  // returns. Destroying a thread that was not joined would also end the test program.
  for (std::thread& worker : workers) worker.join();
}

// Copies the demo, damages the copy and runs it; the run must end cleanly.
void expectCleanEnd(const std::string& what, const Damage& damage, Tally& tally,
                    const std::vector<std::string>& extra) {
  // GoogleTest keeps traces per thread, so a failure names the case of its own worker even while
  // others run.
  SCOPED_TRACE(what);
  TempDir work;
  fs::copy(VANTOR_DEMO_DIR, work / "game", fs::copy_options::recursive);
  damage(work / "game");
  std::vector<std::string> args = {"--script", std::string(VANTOR_SOURCE_DIR) + "/demo/demo.script"};
  args.insert(args.end(), extra.begin(), extra.end());
  const Outcome outcome = runLimited(work, (work / "game").string(), args);
  ++tally.runs;
  EXPECT_TRUE(outcome.inTime) << "still running after " << kWallLimit.count() << " s";
  // Both 0 and 1 are orderly ends for a damaged game; any other status fails.
  EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status << "\n" << outcome.err;
  EXPECT_FALSE(sanitizerSpoke(outcome.err)) << outcome.err;
  EXPECT_FALSE(outcome.state["reason"].string.empty()) << "no end state\n" << outcome.err;
  // The EXPECT checks above record a failure and carry on, so the same four conditions are tested
  // again for the count. A check added above belongs here too.
  if (outcome.inTime && (outcome.status == 0 || outcome.status == 1) && !sanitizerSpoke(outcome.err) &&
      !outcome.state["reason"].string.empty()) {
    ++tally.clean;
  }
}

// Each char becomes an unsigned byte, so a stored 0xFF reads as 255 and not -1. writeBytes turns
// the bytes back, and untouched ones survive the round trip.
std::vector<uint8_t> readBytes(const fs::path& path) {
  const std::string text = readFile(path);
  return {text.begin(), text.end()};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

const char* const kVolumes[] = {"ADISK.QRC", "ACG.QRC"};

// Only prints the totals; the verdict comes from the checks in expectCleanEnd. Call it after
// runAll, when the counts are final.
void report(const char* family, const Tally& tally) {
  std::printf("hostile games, %s: %d runs, %d ended cleanly\n", family, tally.runs.load(), tally.clean.load());
}

TEST(HostileGamesTest, TruncatedVolumes) {
  Tally tally;
  std::vector<Case> cases;
  for (const char* volume : kVolumes) {
    const size_t size = fs::file_size(fs::path(VANTOR_DEMO_DIR) / volume);
    for (size_t length : {size_t{0}, size_t{1}, size_t{8}, size_t{64}, size_t{255}, size_t{256}, size_t{257},
                          size_t{511}, size_t{512}, size_t{1024}, size / 3, size / 2, size - 512, size - 1}) {
      // Drops lengths that would not shorten the volume, including wrapped ones: for a size of
      // 300, size - 512 wraps around to a huge size_t and is skipped here, as are 512 and 1024.
      if (length >= size) continue;
      // Captured by value, since the cut is made in runAll, long after this loop has moved on.
      cases.push_back({std::string(volume) + " cut to " + std::to_string(length),
                       [volume, length](const fs::path& game) { fs::resize_file(game / volume, length); }, {}});
    }
  }
  runAll(cases, tally);
  report("truncations", tally);
}

TEST(HostileGamesTest, FlippedBytes) {
  Tally tally;
  std::vector<Case> cases;
  // The fixed seed makes each test run draw the same numbers, so a failing case can be repeated.
  // All draws happen here, before the workers start; adding or reordering one changes the cases
  // after it.
  std::mt19937 random(36);
  for (int i = 0; i < 48; ++i) {
    const char* volume = kVolumes[random() % 2];
    const size_t size = fs::file_size(fs::path(VANTOR_DEMO_DIR) / volume);
    // Headers and tables sit at the start: half the flips go there.
    const size_t at = i % 2 == 0 ? random() % std::min<size_t>(size, 1024) : random() % size;
    // From 1 to 255 and never 0, because XOR with 0 would leave the byte as it was. A draw of 254
    // gives 255, which flips all eight bits.
    const auto mask = static_cast<uint8_t>(1 + random() % 255);
    cases.push_back({std::string(volume) + " byte " + std::to_string(at) + " ^ " + std::to_string(mask),
                     [volume, at, mask](const fs::path& game) {
                       std::vector<uint8_t> bytes = readBytes(game / volume);
                       bytes[at] ^= mask;
                       writeBytes(game / volume, bytes);
                     },
                     {}});
  }
  runAll(cases, tally);
  report("byte flips", tally);
}

TEST(HostileGamesTest, FieldsAtAllOnes) {
  Tally tally;
  std::vector<Case> cases;
  for (const char* volume : kVolumes) {
    const size_t size = fs::file_size(fs::path(VANTOR_DEMO_DIR) / volume);
    // Every second 32-bit word of the first 128 bytes: 0, 8, up to 120, which makes 16 cases for a
    // volume of at least 124 bytes. The bound keeps all four bytes inside a shorter one.
    for (size_t at = 0; at + 4 <= std::min<size_t>(size, 128); at += 8) {
      cases.push_back({std::string(volume) + " word at " + std::to_string(at) + " = 0xFFFFFFFF",
                       [volume, at](const fs::path& game) {
                         std::vector<uint8_t> bytes = readBytes(game / volume);
                         // Four equal bytes give 0xFFFFFFFF in either byte order.
                         for (size_t k = 0; k < 4; ++k) bytes[at + k] = 0xFF;
                         writeBytes(game / volume, bytes);
                       },
                       {}});
    }
  }
  runAll(cases, tally);
  report("fields at 0xFFFFFFFF", tally);
}

// Games of their own: a picture placed at the ends of the int range, shown
// and presented; the longest fade there is.
TEST(HostileGamesTest, HugePicturePositionsAndTheLongestFade) {
  Tally tally;
  std::vector<Case> cases;
  // Chosen for the arithmetic on edges: with the picture 160 wide, INT_MAX - 100 starts in range
  // but its right edge passes INT_MAX by 60. INT_MIN has no positive counterpart in an int, while
  // INT_MIN + 1 does. The pair at -1000000 lies far off the screen without any overflow.
  const std::pair<int32_t, int32_t> places[] = {{INT_MAX, 0},           {0, INT_MAX},     {INT_MAX, INT_MAX},
                                                {INT_MIN, INT_MIN},     {INT_MAX - 100, 5}, {-1000000, -1000000},
                                                {INT_MIN + 1, INT_MAX}};
  for (const auto& [x, y] : places) {
    // 160 × 40 pixels, all of index 3.
    archive::Pm8Picture picture{x, y, 160, 40, 1, std::vector<uint8_t>(160 * 40, 3), archive::Palette256{}};
    cases.push_back({"a picture at " + std::to_string(x) + ", " + std::to_string(y),
                     [picture](const fs::path& game) {
                     testkit::GameFiles files;
                     files.pages = testkit::assembleOrThrow("page 1\n    G 0x00, 1\n    G 0x01, 1, 0\n    O\n",
                                                            "hostile.vsa");
                     files.pictures = {{1, archive::writePm8(picture)}};
                     std::string error;
                     // The demo copy goes first, so that the engine sees only the game written
                     // here.
                     fs::remove_all(game);
                     ASSERT_TRUE(testkit::writeGame(game, files, error)) << error;
                   },
                   {}});
  }
  // 'PW' and 'PF' with the largest duration an expression gives: bounded
  // by --max-time like everything else.
  for (const char* fade : {"    bytes 50 46 01 7f ff ff 7f 7f\n", "    bytes 50 57 01 7f ff ff 7f 7f\n"}) {
    // These runs get 3000 instead of 400 for --max-time, which leaves the fade longer to play
    // before the limit ends it.
    cases.push_back({std::string("the longest fade: ") + fade,
                     [fade](const fs::path& game) {
                     fs::remove_all(game);
                     std::string error;
                     ASSERT_TRUE(testkit::writeGameFromAssembly(game, std::string("page 1\n") + fade + "    O\n",
                                                                "fade.vsa", error))
                         << error;
                   },
                   {"--max-time", "3000"}});
  }
  runAll(cases, tally);
  report("pictures and fades", tally);
}

}  // namespace
}  // namespace vantor::testing
