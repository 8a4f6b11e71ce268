#include "platform/freetype/font_rasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

std::string installedGothic() {
  for (const char* file : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                           "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}) {
    if (fs::is_regular_file(file)) return file;
  }
  return {};
}

// A file that starts as a font file is opened by FreeType when the first
// glyph is drawn; one that does not is judged at once, as before. A file
// that only looks like one costs its text, said once, never the run: the
// other face falls back to Gothic as for any face that cannot be had.
TEST(FreeTypeRasterizer, FaceFilesJudgedByTheirStartAndOpenedForTheFirstGlyph) {
  const std::string gothic = installedGothic();
  if (gothic.empty()) GTEST_SKIP() << "no IPA Gothic installed (fonts-ipafont-gothic)";
  const fs::path root = fs::path(testing::TempDir()) / "font-rasterizer-test";
  fs::remove_all(root);
  fs::create_directories(root);
  std::ifstream in(gothic, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  const std::string cut = (root / "cut.ttf").string();  // a copy that stopped
  std::ofstream(cut, std::ios::binary) << head;
  const std::string garbage = (root / "notes.ttf").string();
  std::ofstream(garbage, std::ios::binary) << "not a font at all\n";

  std::string error;
  GlyphImage glyph;
  {
    FreeTypeRasterizer fonts(gothic, cut);
    EXPECT_TRUE(fonts.openFace(FontFace::Gothic, error)) << error;
    EXPECT_TRUE(fonts.openFace(FontFace::Mincho, error)) << "judged by its start only";
    EXPECT_TRUE(fonts.renderGlyph(FontFace::Gothic, 16, false, U'\u3042', glyph));
    EXPECT_GT(glyph.advance, 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fonts.renderGlyph(FontFace::Mincho, 16, false, U'\u3042', glyph)) << "Gothic stands in";
    EXPECT_TRUE(fonts.renderGlyph(FontFace::Mincho, 16, false, U'\u3044', glyph));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(cut + " cannot be read; IPAGothic is used instead"), std::string::npos) << said;
    EXPECT_EQ(said.find("IPAGothic", said.find("IPAGothic") + 1), std::string::npos) << "said once: " << said;
    EXPECT_FALSE(fonts.openFace(FontFace::Mincho, error));
  }
  {
    FreeTypeRasterizer fonts(cut, gothic);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fonts.renderGlyph(FontFace::Gothic, 16, false, U'\u3042', glyph));
    EXPECT_FALSE(fonts.renderGlyph(FontFace::Gothic, 16, false, U'\u3044', glyph));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(cut + " cannot be read; no text can be drawn"), std::string::npos) << said;
    EXPECT_EQ(said.find("vantor36", 1), std::string::npos) << "said once: " << said;
    EXPECT_TRUE(fonts.renderGlyph(FontFace::Mincho, 16, false, U'\u3042', glyph)) << "the other face is whole";
  }
  {
    FreeTypeRasterizer fonts(garbage, gothic);
    EXPECT_FALSE(fonts.openFace(FontFace::Gothic, error));
    EXPECT_NE(error.find(garbage + " cannot be read"), std::string::npos) << error;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace vantor::platform
