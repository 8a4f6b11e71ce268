/*
 * Checks how Configuration turns stored values into settings, and what it falls back to when a key
 * or value is missing, has the wrong type or is out of range. Most tests fill a Store, a map in
 * memory, through its write methods, run a Configuration built on it and compare the results, at
 * times looking straight into the map for what was written. One test uses the headless platform's
 * own store instead and reads the setting back through a second RegistryFile.
 */
#include "archive/configuration.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "platform/posix/registry_file.h"
#include "tests/support/headless_platform.h"

namespace vantor::archive {
namespace {

// A store whose contents the tests can look into and whose keys can be
// made to fail to open; names compare exactly (the tests use one spelling).
class Store final : public platform::ConfigStore {
 public:
  using Value = std::variant<uint32_t, std::string, std::vector<uint8_t>>;

  // When opening fails, `*existed` is left as it was and no key is created. Otherwise presence is
  // tested before `keys[key]` adds the key, so a first open reports false and a later one true.
  bool openKey(const std::string& key, bool* existed) override {
    if (failOpen) return false;
    if (existed) *existed = keys.count(key) > 0;
    keys[key];
    return true;
  }
  std::optional<uint32_t> readNumber(const std::string& key, const std::string& name) override {
    return read<uint32_t>(key, name);
  }
  std::optional<std::string> readString(const std::string& key, const std::string& name) override {
    return read<std::string>(key, name);
  }
  std::optional<std::vector<uint8_t>> readBytes(const std::string& key, const std::string& name) override {
    return read<std::vector<uint8_t>>(key, name);
  }
  // Needs no earlier openKey and ignores `failOpen`, so a test can store values and then block
  // access to them.
  bool writeNumber(const std::string& key, const std::string& name, uint32_t value) override {
    keys[key][name] = value;
    return true;
  }
  bool writeString(const std::string& key, const std::string& name, const std::string& value) override {
    keys[key][name] = value;
    return true;
  }
  bool writeBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) override {
    keys[key][name] = value;
    return true;
  }

  std::map<std::string, std::map<std::string, Value>> keys;
  // Affects openKey() alone; what is already in `keys` stays readable through the read methods.
  bool failOpen = false;

 private:
  // A missing key, a missing name and a value of another type all give nullopt, and find() keeps a
  // read from creating anything.
  template <typename T>
  std::optional<T> read(const std::string& key, const std::string& name) {
    auto k = keys.find(key);
    if (k == keys.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end() || !std::holds_alternative<T>(v->second)) return std::nullopt;
    return std::get<T>(v->second);
  }
};

TEST(ConfigurationTest, WithNoDataEverythingHasItsDefault) {
  Store store;
  Configuration configuration(store);
  EXPECT_EQ(configuration.readFullScreenFlag(), std::nullopt);
  EXPECT_EQ(configuration.readMixerRouting(), (std::array<uint32_t, 3>{0, 0, 0}));
  EXPECT_EQ(configuration.readNetworkAddress(), std::nullopt) << "the key did not exist";
  // The first call opened the key and thereby created it, so this one takes the other path: the
  // key exists but has no address in it.
  EXPECT_EQ(configuration.readNetworkAddress(), std::nullopt) << "the key exists now but holds nothing";
  EXPECT_EQ(store.keys.count(kEngineKey), 1u) << "reading creates the keys it touches";
  EXPECT_EQ(store.keys.count(kMixerKey), 1u);
}

TEST(ConfigurationTest, TheFullScreenFlagIsOneOrNot) {
  Store store;
  Configuration configuration(store);
  EXPECT_TRUE(configuration.writeFullScreenFlag(true));
  // The value name is spelled out in bytes rather than taken from the constant, so a changed name
  // fails here even if reading and writing still agree with each other.
  EXPECT_EQ(std::get<uint32_t>(store.keys[kEngineKey]["\xcc\xd9\xbd\xb8\xd8\xb0\xdd"]), 1u);
  EXPECT_EQ(configuration.readFullScreenFlag(), std::optional<bool>(true));
  EXPECT_TRUE(configuration.writeFullScreenFlag(false));
  EXPECT_EQ(configuration.readFullScreenFlag(), std::optional<bool>(false)) << "leaving full-screen writes 0";
  // Just 1 means on. A 2 reads as false, not as nullopt, which is kept for a flag that is absent
  // or cannot be read.
  store.writeNumber(kEngineKey, kFullScreenValue, 2);
  EXPECT_EQ(configuration.readFullScreenFlag(), std::optional<bool>(false));
  // The value is still in the store, so the nullopt below comes from the refused open and not from
  // missing data.
  store.failOpen = true;
  EXPECT_EQ(configuration.readFullScreenFlag(), std::nullopt);
  EXPECT_FALSE(configuration.writeFullScreenFlag(true));
}

TEST(ConfigurationTest, TheFullScreenFlagSurvivesTheRegistryFile) {
  testing::HeadlessPlatform env;
  EXPECT_TRUE(Configuration(env.config()).writeFullScreenFlag(true));
  // A second RegistryFile on the same directory sees only what has reached the disk. `env` is
  // still alive here, so the write cannot depend on its destructor.
  platform::RegistryFile again(env.configDir().string(), env.codec());
  EXPECT_EQ(Configuration(again).readFullScreenFlag(), std::optional<bool>(true));
}

TEST(ConfigurationTest, MixerRoutingAboveTwoReadsAsNone) {
  Store store;
  Configuration configuration(store);
  store.writeNumber(kMixerKey, "LINE", 7);
  store.writeNumber(kMixerKey, "AUX", 2);
  store.writeString(kMixerKey, "MIC", "1");  // not a number
  // The order is LINE, AUX, MIC: 7 is above two and becomes 0, 2 is the highest value kept, and
  // the string "1" is not converted and becomes 0.
  EXPECT_EQ(configuration.readMixerRouting(), (std::array<uint32_t, 3>{0, 2, 0}));
  configuration.writeMixerRouting({1, 0, 2});
  EXPECT_EQ(configuration.readMixerRouting(), (std::array<uint32_t, 3>{1, 0, 2}));
  // Writing the routing replaced the string stored under MIC with a number; std::get would throw
  // if the string were still there.
  EXPECT_EQ(std::get<uint32_t>(store.keys[kMixerKey]["MIC"]), 2u);
}

TEST(ConfigurationTest, TheNetworkAddressIsReadOnlyFromAKeyThatExisted) {
  Store store;
  Configuration configuration(store);
  // Writing creates the key, so the read below finds one that existed and accepts its four bytes.
  // With five bytes the address is refused whole, not cut to the first four.
  configuration.writeNetworkAddress({192, 168, 0, 7});
  EXPECT_EQ(std::get<std::vector<uint8_t>>(store.keys[kNetworkKey]["IPAddress"]),
            (std::vector<uint8_t>{192, 168, 0, 7}));
  EXPECT_EQ(configuration.readNetworkAddress(), (std::array<uint8_t, 4>{192, 168, 0, 7}));
  store.writeBytes(kNetworkKey, "IPAddress", {1, 2, 3, 4, 5});
  EXPECT_EQ(configuration.readNetworkAddress(), std::nullopt) << "too long for the value";
}

// The letter that ends a value name selects the slot: A is 1, B is 2 and Z is 26, while slot 0
// stays empty. An empty value, as for ScenarioB, counts as unset and gives the default BDISK.QRC.
// A name of 511 characters is kept, but one of 512 gives the default.
TEST(ConfigurationTest, VolumeNamesComeFromTheGameKeyOrTheirDefaults) {
  Store store;
  const std::string key = "Software\\Quillmark\\MyGame";
  store.writeString(key, "ScenarioA", "game\\main.qrc");
  store.writeString(key, "ScenarioB", "");
  store.writeString(key, "GraphicA", std::string(511, 'g'));
  store.writeString(key, "GraphicB", std::string(512, 'g'));  // does not fit the buffer
  // The explicit length 9 keeps the zero byte and the text after it in the stored string; the name
  // read back ends at that zero, as "slot".
  store.writeString(key, "SaveZ", std::string("slot\0junk", 9));
  Configuration configuration(store);
  VolumeNames names;
  configuration.readVolumeNames("MyGame", names);
  const auto& scenario = names[static_cast<int>(ResourceKind::Scenario)];
  EXPECT_EQ(scenario[0], "");
  EXPECT_EQ(scenario[1], "game\\main.qrc");
  EXPECT_EQ(scenario[2], "BDISK.QRC");
  EXPECT_EQ(scenario[3], "CDISK.QRC");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Picture)][1], std::string(511, 'g'));
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Picture)][2], "BCG.QRC");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Save)][2], "BSLEEP.QVK");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Save)][26], "slot");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Midi)][26], "ZMIDI.QRC");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Data)][4], "DDATA.QRC");
  EXPECT_EQ(names[static_cast<int>(ResourceKind::Wave)][1], "AWAVE.QRC");
}

TEST(ConfigurationTest, AnUnopenableGameKeyGivesTheDefaultNames) {
  Store store;
  store.writeString("Software\\Quillmark\\MyGame", "ScenarioA", "x.qrc");
  // Set after the write, so ScenarioA is present but unreachable and the default must win over
  // "x.qrc".
  store.failOpen = true;
  Configuration configuration(store);
  VolumeNames names;
  configuration.readVolumeNames("MyGame", names);
  EXPECT_EQ(names[0][1], "ADISK.QRC");
}

}  // namespace
}  // namespace vantor::archive
