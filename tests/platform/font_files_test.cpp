/*
 * Tests the cache that keeps found font files on disk between runs, and the stamp that tells when
 * the font configuration changed. Each run is played by a new Counted over the same cache file,
 * whose look-up counts its calls and gives a fixed answer. Runs are given different answers, so
 * the path that comes back shows whether it was kept or looked up.
 */
#include "platform/freetype/font_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;
using vantor::testing::readFile;
using vantor::testing::TempDir;
using vantor::testing::writeFile;

const std::vector<std::string> kFamilies = {"IPAGothic", "IPA\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};

// A cache over a counted look-up that answers `answer`.
struct Counted {
  // The look-up holds this to reach the counter, so a Counted has to stay where it was built.
  Counted(const fs::path& cacheFile, const std::string& configStamp, const fs::path& answer)
      : cache(cacheFile.string(), configStamp, [this, answer](const std::vector<std::string>&, const std::string&) {
          ++lookups;
          return answer.string();
        }) {}
  // Declared before cache, so it is already zero if a look-up should come during the cache's
  // construction.
  int lookups = 0;
  FontFileCache cache;
};

TEST(FontFileCache, ASecondRunFindsTheFileWithoutLookingItUp) {
  TempDir dir;
  writeFile(dir / "ipag.ttf", "a face");
  // The config folder does not exist yet; the cache has to make it, or the second run would find
  // nothing.
  const fs::path cacheFile = dir / "config" / "font-files.txt";
  {
    Counted first(cacheFile, "stamp-1", dir / "ipag.ttf");
    EXPECT_EQ(first.cache.find(kFamilies, "ipag.ttf"), (dir / "ipag.ttf").string());
    EXPECT_EQ(first.cache.find(kFamilies, "ipag.ttf"), (dir / "ipag.ttf").string());
    EXPECT_EQ(first.lookups, 1);  // the process remembers too
  }
  Counted second(cacheFile, "stamp-1", dir / "elsewhere.ttf");
  EXPECT_EQ(second.cache.find(kFamilies, "ipag.ttf"), (dir / "ipag.ttf").string());
  EXPECT_EQ(second.lookups, 0);
  // Another query is its own entry.
  EXPECT_EQ(second.cache.find({"IPAMincho"}, "ipam.ttf"), (dir / "elsewhere.ttf").string());
  EXPECT_EQ(second.lookups, 1);
}

// What makes a kept answer unusable: it is looked up again and the cache
// rewritten, so that the run after that needs no look-up.
TEST(FontFileCache, AStaleOrDamagedCacheIsIgnoredAndRewritten) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& cacheFile, const fs::path& font);
    const char* configStamp;  // of the run that finds it spoiled
  };
  const Case cases[] = {
      {"the configuration changed", [](const fs::path&, const fs::path&) {}, "stamp-2"},
      {"the font file changed",
       [](const fs::path&, const fs::path& font) {
         // Only the modification time moves, the content stays: a kept answer is tied to the
         // file's time.
         fs::last_write_time(font, fs::last_write_time(font) + std::chrono::hours(1));
       },
       "stamp-1"},
      {"the font file went", [](const fs::path&, const fs::path& font) { fs::remove(font); }, "stamp-1"},
      {"garbage", [](const fs::path& cacheFile, const fs::path&) { writeFile(cacheFile, "\x01\x02 not a cache\n"); },
       "stamp-1"},
      {"a cut line",
       [](const fs::path& cacheFile, const fs::path&) {
         std::string text = readFile(cacheFile);
         // Cuts from the last tab on, so the final entry lacks its last field and its line end.
         writeFile(cacheFile, text.substr(0, text.rfind('\t')));
       },
       "stamp-1"},
      {"a folder in its place",
       [](const fs::path& cacheFile, const fs::path&) {
         // A folder under the cache's name can be neither read nor written as a file.
         fs::remove(cacheFile);
         fs::create_directory(cacheFile);
       },
       "stamp-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "ipag.ttf", "a face");
    writeFile(dir / "other.ttf", "another face");
    const fs::path cacheFile = dir / "font-files.txt";
    // The first run fills the cache with ipag.ttf. After the spoiling, other.ttf can come only
    // from a new look-up.
    Counted(cacheFile, "stamp-1", dir / "ipag.ttf").cache.find(kFamilies, "ipag.ttf");
    c.spoil(cacheFile, dir / "ipag.ttf");

    Counted spoiled(cacheFile, c.configStamp, dir / "other.ttf");
    EXPECT_EQ(spoiled.cache.find(kFamilies, "ipag.ttf"), (dir / "other.ttf").string());
    EXPECT_EQ(spoiled.lookups, 1);
    if (fs::is_directory(cacheFile)) continue;  // nothing can be written there; nothing breaks either
    // Had the cache not been rewritten, this run would answer unused.ttf and count one look-up.
    Counted next(cacheFile, c.configStamp, dir / "unused.ttf");
    EXPECT_EQ(next.cache.find(kFamilies, "ipag.ttf"), (dir / "other.ttf").string());
    EXPECT_EQ(next.lookups, 0);
  }
}

TEST(FontFileCache, NotFoundIsNeverKept) {
  TempDir dir;
  const fs::path cacheFile = dir / "font-files.txt";
  // The look-up finds nothing and answers an empty path. If that were kept, a font installed later
  // would stay unseen.
  Counted(cacheFile, "stamp-1", fs::path()).cache.find(kFamilies, "ipag.ttf");
  writeFile(dir / "ipag.ttf", "installed since");
  Counted later(cacheFile, "stamp-1", dir / "ipag.ttf");
  EXPECT_EQ(later.cache.find(kFamilies, "ipag.ttf"), (dir / "ipag.ttf").string());
  EXPECT_EQ(later.lookups, 1);
}

TEST(FontFileCache, TheConfigurationStampFollowsTheUsersFontconfigFolder) {
  TempDir dir;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const std::string before = fontconfigStamp();
  fs::create_directories(dir / "fontconfig");
  writeFile(dir / "fontconfig" / "fonts.conf", "<fontconfig/>");
  const std::string after = fontconfigStamp();
  // The environment is shared with later tests in this process. A variable that was unset is
  // removed again and not left empty, which is a different state.
  if (saved != nullptr) {
    ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_NE(before, after);
  EXPECT_EQ(before.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace vantor::platform
