// The window's menu commands in a headless run: the capture writes the
// visible screen as the player sees it (file sizes of the three depths,
// pixels equal to the run's screenshot), Alt+S's PNG goes to the save
// directory, and the text-advance switch shows in the end state.
#include <array>
#include <fstream>

#include "testkit/picture_png.h"
#include "tests/e2e/e2e_support.h"

namespace vantor::testing {
namespace {

// Only the WW line depends on `depth`; the drawing commands are the same for every case. The
// closing loop jumps back to its own label, so the page does not run off its end while the script
// is still at work.
std::string drawingGame(int depth) {
  return "page 1\n"
         "    WW 640, 400, " + std::to_string(depth) + "\n"
         "    WV 0, 0, 640, 400\n"
         "    CF 0, 0, 640, 400, 4\n"
         "    CB 20, 20, 600, 360, 255\n"
         "    CL 0, 399, 639, 0, 12\n"
         "    CF 600, 0, 40, 10, 250\n"
         "idle:\n"
         "    IK 6\n"
         "    @ idle\n";
}

// A file that cannot be opened gives an empty vector, not an error, so a missing capture shows up
// as a wrong size.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian: the bytes 80 02 00 00 give 0x280 = 640. The caller must make sure that at + 3
// lies inside the vector. The top byte is cast before its shift because it would otherwise be an
// int, too small for 0x80 or more shifted by 24.
uint32_t word32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The bitmap's pixel (x, y) as red, green, blue.
std::array<uint8_t, 3> bitmapPixel(const std::vector<uint8_t>& file, int x, int y) {
  const int width = static_cast<int>(word32(file, 18));
  const int height = static_cast<int>(word32(file, 22));
  const int bits = file[28];
  const size_t offset = word32(file, 10);
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and become 16,
  // while 640 pixels need no padding.
  const size_t row = ((bits / 8) * width + 3) / 4 * 4;
  // Rows are stored bottom up: y = 0 of a 400-row image is stored row 399.
  const uint8_t* p = file.data() + offset + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * (bits / 8);
  // At 8 bits the byte is a palette index, and p moves to its four-byte entry behind the 54 header
  // bytes: index 2 is read at 62. Entries and 24-bit pixels both begin blue, green, red, so one
  // return serves both.
  if (bits == 8) p = file.data() + 54 + 4 * static_cast<size_t>(*p);
  return {p[2], p[1], p[0]};
}

TEST(WindowMenuRunTest, TheCaptureIsTheVisibleScreenAtEveryDepth) {
  struct Case {
    int depth;
    const char* variant;
    size_t size;
  };
  // The 8-bit file is 54 header bytes, 256 × 4 of palette and 640 × 400 pixels. The 16-bit screen
  // expects the 24-bit size, 54 + 640 × 3 × 400.
  for (Case c : {Case{8, "3.14", 1078 + 256000}, Case{24, "3.14", 54 + 768000}, Case{16, "3.14a", 54 + 768000}}) {
    TempDir work;
    const std::string game = buildGame(work, drawingGame(c.depth));
    const std::filesystem::path capture = work / "capture.bmp";
    HeadlessRun run = runHeadless(
        work, game,
        {"--variant", c.variant, "--max-time", "5000", "--screenshot-out", (work / "shot.png").string()},
        "wait 50\nmenu 40002\nfile " + capture.string() + "\nwait 50\nquit\n");
    ASSERT_EQ(run.program.status, 0) << run.program.err;
    EXPECT_EQ(run.state["screen"]["depth"].integer(), c.depth);
    const std::vector<uint8_t> file = readBytes(capture);
    // This has to end the test on a mismatch, because bitmapPixel indexes the file without
    // checking its length.
    ASSERT_EQ(file.size(), c.size) << c.depth << " bits: " << run.program.err;
    testkit::RgbaImage shot;
    std::string error;
    ASSERT_TRUE(testkit::readPng((work / "shot.png").string(), shot, error)) << error;
    ASSERT_EQ(shot.width, 640);
    long differing = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::array<uint8_t, 3> p = bitmapPixel(file, x, y);
        const uint8_t* q = shot.at(x, y);
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << c.depth << " bits";
    // Only the quit question: the capture said nothing.
    EXPECT_EQ(run.state["message_boxes"].array.size(), 1u) << c.depth << " bits";
  }
}

TEST(WindowMenuRunTest, ScreenshotKeyAndTextAdvanceSwitch) {
  TempDir work;
  const std::string game = buildGame(work, drawingGame(8));
  const std::filesystem::path saves = work / "saves";
  // Two captures in one run must get separate numbers, 0000 and 0001; the single 40005 must leave
  // the switch on.
  HeadlessRun run = runHeadless(work, game, {"--max-time", "5000", "--save-dir", saves.string()},
                                "wait 20\nmenu 40100\nmenu 40100\nmenu 40005\nwait 20\nquit\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  EXPECT_TRUE(std::filesystem::exists(saves / "vantor36-0000.png")) << run.program.err;
  EXPECT_TRUE(std::filesystem::exists(saves / "vantor36-0001.png"));
  testkit::RgbaImage shot;
  std::string error;
  ASSERT_TRUE(testkit::readPng((saves / "vantor36-0000.png").string(), shot, error)) << error;
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 400);
  EXPECT_TRUE(run.state["text_advance"].boolean);
}

// A capture into a folder that cannot be written: the player is told.
TEST(WindowMenuRunTest, ACaptureThatCannotBeWrittenSaysSo) {
  TempDir work;
  const std::string game = buildGame(work, drawingGame(8));
  HeadlessRun run = runHeadless(work, game, {"--max-time", "5000"},
                                "wait 20\nmenu 40002\nfile " + (work / "missing" / "capture.bmp").string() +
                                    "\nwait 20\nquit\n");
  ASSERT_EQ(run.program.status, 0) << run.program.err;
  // The failure message comes before the quit question, so it is box 0 of two.
  ASSERT_EQ(run.state["message_boxes"].array.size(), 2u) << run.program.err;
  EXPECT_EQ(run.state["message_boxes"][0]["text"].string, "画像取込失敗");
}

}  // namespace
}  // namespace vantor::testing
