/*
 * Checks how discoverVolumeNames fills the table of volume names from a command line, either
 * through a switch that names a configuration key or by entering a directory and looking at the
 * archives there. The table has a row for each kind of resource; column 1 stands for letter A and
 * column 26 for Z. Discovery can change the current directory of the whole process, so the fixture
 * saves it first and restores it afterwards.
 */
#include "archive/discovery.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "archive/archive_set.h"
#include "tests/support/headless_platform.h"
#include "tests/archive/volume_files.h"

namespace vantor::archive {
namespace {

constexpr int kScenario = static_cast<int>(ResourceKind::Scenario);
constexpr int kPicture = static_cast<int>(ResourceKind::Picture);
constexpr int kSave = static_cast<int>(ResourceKind::Save);

// fresh() replaces the platform but not `names`, so a test that calls discover() repeatedly passes
// in the table left by the call before.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    fresh();
  }
  // Runs before the fixture's members are destroyed, so the process has left the platform's
  // folders by the time `env_` goes away.
  void TearDown() override { std::filesystem::current_path(start_); }

  // A new platform with an empty configuration.
  void fresh() {
    env_.reset();
    env_.emplace();
  }
  testing::HeadlessPlatform& env() { return *env_; }
  void touch(const std::string& name) { testing::writeFile(env().game() / name, {0, 0, 0}); }
  bool discover(const std::string& commandLine) {
    Configuration configuration(env().config());
    return discoverVolumeNames(commandLine, env().platform(), configuration, names);
  }
  std::filesystem::path cwd() const { return std::filesystem::current_path(); }
  // The configuration file as written so far ("" before any key was opened).
  std::string registry() {
    const std::filesystem::path file = env().configDir() / "registry.reg";
    if (!std::filesystem::exists(file)) return {};
    const std::vector<uint8_t> bytes = testing::readFile(file);
    return {bytes.begin(), bytes.end()};
  }
  // Includes both brackets, so a search for "MyGame" cannot match a longer key that merely begins
  // with it.
  static std::string section(const std::string& key) {
    return "[HKEY_CURRENT_USER\\Software\\Quillmark\\" + key + "]";
  }

  std::optional<testing::HeadlessPlatform> env_;
  VolumeNames names;
  std::filesystem::path start_;
};

TEST_F(DiscoveryTest, TheSwitchReadsTheGameKeyWithoutChangingDirectory) {
  env().config().writeString("Software\\Quillmark\\MyGame", "ScenarioA", "first.qrc");
  EXPECT_TRUE(discover("-R=MyGame"));
  EXPECT_EQ(cwd(), start_);
  EXPECT_EQ(names[kScenario][1], "first.qrc");
  EXPECT_EQ(names[kScenario][3], "CDISK.QRC");
  EXPECT_EQ(names[kSave][2], "BSLEEP.QVK");
  EXPECT_NE(registry().find(section("MyGame")), std::string::npos);
}

TEST_F(DiscoveryTest, TheSwitchIsOnlyAtTheStartAndNeverAnExistingDirectory) {
  struct Case {
    const char* commandLine;
    const char* key;  // nullptr: directory mode
  };
  // The key is all that follows the first equals sign, so "/R==" names the key "=". An empty key,
  // another letter, or a switch after other text means directory mode.
  const Case cases[] = {
      {"-R=MyGame", "MyGame"}, {"/r=My Game", "My Game"}, {"/R==", "="},
      {"-R=", nullptr},        {"-Q=k", nullptr},         {"a/b/R=k", nullptr},
      {"xx/R=k-1", nullptr},   {"go -r=k", nullptr},      {"my-R=game", nullptr},
      {"-R=folder", nullptr},  // a directory of that name exists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // Each case needs an empty registry, or a key opened by the previous case would still be
    // found.
    fresh();
    std::filesystem::create_directories(env().temp() / "-R=folder");
    // The case "-R=folder" is a relative path, so it names an existing directory only from here.
    std::filesystem::current_path(env().temp());
    discover(c.commandLine);
    if (c.key) {
      EXPECT_NE(registry().find(section(c.key)), std::string::npos) << registry();
    } else {
      EXPECT_EQ(registry(), "");
    }
    // Leaves the platform's folder before the next fresh() destroys that platform.
    std::filesystem::current_path(start_);
  }
  fresh();
  std::filesystem::create_directories(env().temp() / "-R=folder");
  std::filesystem::current_path(env().temp());
  discover("-R=folder");
  EXPECT_EQ(cwd(), env().temp() / "-R=folder") << "the directory became current";
}

TEST_F(DiscoveryTest, OneLetterNamesWhenADiskIsThere) {
  // Lower case on disk, while the names expected below are upper case: the file is recognised
  // whatever its case, and the table gets the standard spelling.
  touch("adisk.qrc");
  EXPECT_TRUE(discover(env().game().string()));
  EXPECT_EQ(cwd(), env().game());
  EXPECT_EQ(names[kScenario][0], "");
  EXPECT_EQ(names[kScenario][1], "ADISK.QRC");
  EXPECT_EQ(names[kScenario][26], "ZDISK.QRC");
  EXPECT_EQ(names[kPicture][3], "CCG.QRC");
  EXPECT_EQ(names[kSave][1], "ASLEEP.QVK");
  EXPECT_TRUE(env().boxes().empty());
}

TEST_F(DiscoveryTest, TheFirstArchiveGivesTheGamePrefix) {
  // The last six characters, "GA.QRC", are dropped and "GAME" remains as the prefix. Each name is
  // then the prefix, a letter for the kind, the volume letter and the extension, as in GAME + S +
  // B + .QRC.
  touch("GAMEGA.QRC");
  EXPECT_TRUE(discover(env().game().string()));
  EXPECT_EQ(names[kScenario][2], "GAMESB.QRC");
  EXPECT_EQ(names[kSave][3], "GAMESC.QVK");
  EXPECT_EQ(names[kPicture][1], "GAMEGA.QRC");
}

TEST_F(DiscoveryTest, TheListingOrderDecidesAndTheExtensionIgnoresCase) {
  // A fixed listing is used because the order in which a real directory lists its files is not
  // guaranteed. "two.qrc" has seven characters, so removing six leaves "t"; GAMEGA.QRC comes later
  // and is not used.
  env().files().listing = std::vector<std::string>{"readme.txt", "sub", "two.qrc", "GAMEGA.QRC"};
  EXPECT_TRUE(discover(""));
  EXPECT_EQ(names[kScenario][1], "tSA.QRC") << "prefix \"t\" from two.qrc";
}

TEST_F(DiscoveryTest, NoArchiveMeansNoNamesAndNoScenarioSet) {
  touch("README.TXT");
  EXPECT_FALSE(discover(env().game().string()));
  for (const auto& table : names) {
    for (const auto& name : table) EXPECT_EQ(name, "");
  }
  ArchiveSet set(env().platform());
  EXPECT_FALSE(set.open(names[kScenario], "SNR", kEntryLimit));
}

TEST_F(DiscoveryTest, AnArchiveNameShorterThanSixFails) {
  // Five characters, too few to remove the six that follow a prefix, so discovery fails and the
  // names stay empty.
  touch("A.QRC");
  EXPECT_FALSE(discover(env().game().string()));
  EXPECT_EQ(names[kScenario][1], "");
}

TEST_F(DiscoveryTest, AFailedChangeOfDirectoryShowsTheCommandLineAndGoesOn) {
  const std::filesystem::path here = env().game();
  // The process already stands in a folder with an archive, so discovery can still succeed there
  // after the change to `missing` fails.
  std::filesystem::current_path(here);
  touch("ADISK.QRC");
  const std::string missing = (env().temp() / "\xe3\x81\x82-none").string();  // "あ" in UTF-8
  EXPECT_TRUE(discover(missing));
  EXPECT_EQ(cwd(), here);
  ASSERT_EQ(env().boxes().size(), 1u);
  const auto& box = env().boxes()[0];
  // Shown in Shift-JIS (the record holds it in UTF-8 again).
  EXPECT_EQ(box.text, missing);
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
  EXPECT_EQ(names[kScenario][1], "ADISK.QRC");
}

TEST_F(DiscoveryTest, APathWithoutAShiftJisFormIsShownAsGiven) {
  const std::string missing = (env().temp() / "\xf0\x9f\x98\x80").string();  // an emoji
  discover(missing);
  ASSERT_EQ(env().boxes().size(), 1u);
  // The record is converted to UTF-8 whatever was shown, so the expected text passes the
  // unconverted path through the same conversion instead of comparing with `missing` itself.
  EXPECT_EQ(env().boxes()[0].text, env().codec().toUtf8(missing)) << "the bytes as given";
}

}  // namespace
}  // namespace vantor::archive
