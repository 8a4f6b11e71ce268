/*
 * Checks the table behind kindInfo row by row: each kind's name patterns, run through
 * formatVolumeName for the first and last volume, its config name, cache budget and temporary
 * folder must match values written out here.
 */
#include "archive/resource_kind.h"

#include <gtest/gtest.h>

namespace vantor::archive {
namespace {

TEST(ResourceKindTest, TheTableNamesEveryKind) {
  struct Row {
    ResourceKind kind;
    const char* firstOneLetter;
    const char* lastPrefixed;
    const char* configName;
    int32_t budget;
    const char* folder;
  };
  const Row rows[] = {
      {ResourceKind::Scenario, "ADISK.QRC", "GAMESZ.QRC", "Scenario", 1048576, "SNR"},
      {ResourceKind::Picture, "ACG.QRC", "GAMEGZ.QRC", "Graphic", 4194304, "CG"},
      {ResourceKind::Wave, "AWAVE.QRC", "GAMEWZ.QRC", "Wave", 1048576, "Wave"},
      {ResourceKind::Midi, "AMIDI.QRC", "GAMEMZ.QRC", "Midi", 0, "MIDIStream"},
      {ResourceKind::Data, "ADATA.QRC", "GAMEDZ.QRC", "Data", 0, "DATA"},
      {ResourceKind::Save, "ASLEEP.QVK", "GAMESZ.QVK", "Save", 0, ""},
  };
  for (const Row& row : rows) {
    const KindInfo& info = kindInfo(row.kind);
    SCOPED_TRACE(info.configName);
    EXPECT_EQ(info.kind, row.kind);
    EXPECT_EQ(formatVolumeName(info.oneLetterPattern, "", 1), row.firstOneLetter);
    // Volume 26 gives the letter Z. Scenario and Save share the stem GAMESZ, so just the extension
    // keeps their files apart.
    EXPECT_EQ(formatVolumeName(info.prefixedPattern, "GAME", 26), row.lastPrefixed);
    EXPECT_EQ(info.configName, row.configName);
    // Kind word and extension must agree with the one-letter pattern: for Scenario the pieces join
    // to ADISK.QRC.
    EXPECT_EQ(std::string(1, 'A') + std::string(info.kindWord) + std::string(info.extension), row.firstOneLetter);
    EXPECT_EQ(info.cacheBudget, row.budget);
    EXPECT_EQ(info.tempFolderName, row.folder);
  }
}

}  // namespace
}  // namespace vantor::archive
