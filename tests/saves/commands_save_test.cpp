// Saves and loads of whole games and of runs of variables, slot copies and
// slot times, on a headless engine running real game pages.
#include <fstream>
#include <functional>
#include <iterator>

#include "archive/save_format.h"
#include "tests/saves/save_game_fixture.h"

namespace vantor::testing {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Saves inside a subroutine; the fresh save (result 1) changes everything
// and loads; the load resumes after the 'QD' with result 0, returns from
// the subroutine and ends on the last 'O'.
constexpr const char* kSaveAndLoad = R"(
page 1
    ! v10, 7
    MS 3, "saved"
    \ sub
    ! v12, v11
    O
sub:
    QD 1
    ! v11, v0
    { v11 == 1, resumed
    ! v10, 99
    MS 3, "changed"
    LD 1
    ! v13, 1
resumed:
    \ 0
)";

TEST(SaveCommandsTest, AFullSaveLoadsBackAndResumesAfterItsCommand) {
  SaveGame g;
  DecoderFixture& f = g.f;
  g.start(kSaveAndLoad);
  text::TextWindow& message = f.decoder().messageWindow();
  text::TextWindow& selection = f.decoder().selectionWindow();
  message.fontSize = 300;  // kept as its low 8 bits
  message.textColour = 5;
  selection.frameColour = 6;
  message.slots[5] = {1, 2, 30, 40, false};
  message.slots[200] = {1, 2, 30, 40, false};
  while (f.reader().variables().get({0, 11}) == 0) ASSERT_TRUE(f.step());  // up to the save's result
  EXPECT_EQ(f.var(11), 1);
  EXPECT_EQ(fileBytes(g.slot('A')).size() > archive::kNewSaveFileSize, true);
  message.fontSize = 16;
  message.textColour = 9;
  selection.frameColour = 9;
  message.slots[5] = {7, 7, 70, 70, false};
  message.slots[200] = {7, 7, 70, 70, false};
  f.run();

  EXPECT_EQ(f.var(10), 7);
  EXPECT_EQ(f.var(11), 0);  // the resumed game's result
  EXPECT_EQ(f.var(12), 0);  // the subroutine returned through the loaded call stack
  EXPECT_EQ(f.var(13), 0);
  EXPECT_EQ(f.reader().strings()[3], "saved");
  EXPECT_EQ(message.fontSize, 44);
  EXPECT_EQ(message.textColour, 5);
  EXPECT_EQ(selection.frameColour, 6);
  EXPECT_EQ(message.slots[5].left, 1);
  EXPECT_EQ(message.slots[5].bottom, 40);
  EXPECT_EQ(message.slots[200].left, 7);  // slots 128 to 255 are not saved
  EXPECT_EQ(f.reader().currentPage(), 1u);
  EXPECT_EQ(f.decoder().callStack().used(), 0);
}


// A game saves into slot 1, the test damages the slot file, and the game
// loads it and goes on: a load that cannot resume is refused with 255 and
// nothing of the running state changes.
constexpr const char* kLoadAfterDamage = R"(
page 1
    ! v10, 7
    MS 3, "saved"
    QD 1
    { v0 == 1, resumed
    ! v30, 1                 ; the test changes the slot file here
    ! v10, 8
    MS 3, "running"
    LD 1
    ! v14, v0
    ! v15, 1
    O
resumed:
    ! v20, 1
    O
page 2
    O
)";

void setU32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct LoadCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> change;  // null: the file is removed
  bool loads;
};

TEST(SaveCommandsTest, ALoadThatCannotResumeIsRefusedAndChangesNothing) {
  const LoadCase cases[] = {
      {"the good save", [](auto&) {}, true},
      {"no file", nullptr, false},
      {"an empty file", [](auto& b) { b.clear(); }, false},
      {"a file shorter than its head", [](auto& b) { b.resize(4000); }, false},
      {"a new slot file: no save in it", [](auto& b) { b = archive::newSaveFileImage(); }, false},
      {"only a partial save: page 0", [](auto& b) { setU32(b, archive::kSavePageOffset, 0); }, false},
      {"a page the game does not have", [](auto& b) { setU32(b, archive::kSavePageOffset, 9); }, false},
      {"a position past the page", [](auto& b) { setU32(b, archive::kSavePositionOffset, 5000); }, false},
      {"a string block past the end", [](auto& b) { setU32(b, archive::kSaveStringsEntry, 0x7FFFFF00); }, false},
      {"the last page block cut by the file's end", [](auto& b) { b.resize(b.size() - 300); }, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGame g;
    DecoderFixture& f = g.f;
    g.start(kLoadAfterDamage);
    while (f.var(30) == 0) ASSERT_TRUE(f.step());
    text::TextWindow& message = f.decoder().messageWindow();
    message.fontSize = 20;
    std::vector<uint8_t> bytes = fileBytes(g.slot('A'));
    std::filesystem::remove(g.slot('A'));
    if (c.change) {
      c.change(bytes);
      writeBytes(g.slot('A'), bytes);
    }
    f.run();
    if (c.loads) {
      EXPECT_EQ(f.var(20), 1);
      EXPECT_EQ(f.var(10), 7);
      EXPECT_EQ(f.var(0), 0);
      continue;
    }
    EXPECT_EQ(f.var(14), 255);
    EXPECT_EQ(f.var(15), 1);  // the run went on after the 'LD'
    EXPECT_EQ(f.var(20), 0);
    EXPECT_EQ(f.var(10), 8);
    EXPECT_EQ(f.reader().strings()[3], "running");
    EXPECT_EQ(message.fontSize, 20);
    EXPECT_EQ(fileBytes(g.slot('A')), c.change ? bytes : std::vector<uint8_t>{});  // a load writes nothing
  }
}

TEST(SaveCommandsTest, PartialSavesAndLoadsTouchOnlyTheirRun) {
  SaveGame g;
  DecoderFixture& f = g.f;
  g.runBody(R"(
    ! v100, 1
    ! v101, 2
    ! v102, 3
    QP 1, v100, 2        ; a fresh slot file: the whole page is written
    ! v50, v0
    ! v100, 0
    ! v101, 0
    ! v102, 0
    LP 1, v101, 1
    ! v51, v0
    ! v101, 5
    QP 1, v101, 1        ; only v101 changes in the file
    ! v101, 0
    ! v102, 0
    LP 1, v100, 3
    ! v52, v0
    LP 2, v100, 1        ; no such file
    ! v53, v0)");
  EXPECT_EQ(f.var(50), 1);
  EXPECT_EQ(f.var(51), 0);
  EXPECT_EQ(f.var(52), 0);
  EXPECT_EQ(f.var(53), 255);
  EXPECT_EQ(f.var(100), 1);
  EXPECT_EQ(f.var(101), 5);
  EXPECT_EQ(f.var(102), 3);
}

TEST(SaveCommandsTest, SlotCopiesAndTimes) {
  SaveGame g;
  DecoderFixture& f = g.f;
  g.runBody(R"(
    ! v10, 4
    QD 2
    QC 3, 2
    ! v50, v0
    QC 4, 9              ; slot 9 has no file
    ! v51, v0
    ! v60, 77
    LT 5, v60            ; no file: nothing stored
    ! v52, v0
    QT 5, v60
    ! v55, v0
    QT 3, v70
    ! v53, v0
    LT 3, v80
    ! v54, v0)");
  EXPECT_EQ(f.var(50), 1);
  EXPECT_EQ(fileBytes(g.slot('C')), fileBytes(g.slot('B')));
  EXPECT_EQ(f.var(51), 255);
  EXPECT_FALSE(std::filesystem::exists(g.slot('D')));
  EXPECT_EQ(f.var(52), 255);
  EXPECT_EQ(f.var(55), 255);
  EXPECT_EQ(f.var(60), 77);
  EXPECT_EQ(f.var(53), 1);
  EXPECT_EQ(f.var(54), 0);
  EXPECT_GE(f.var(70), 2024);
  EXPECT_GE(f.var(71), 1);
  EXPECT_LE(f.var(71), 12);
  EXPECT_LE(f.var(76), 6);  // day of week
  for (uint16_t i = 0; i < 7; ++i) EXPECT_EQ(f.var(static_cast<uint16_t>(70 + i)), f.var(static_cast<uint16_t>(80 + i)));
}

TEST(SaveCommandsTest, UnsupportedSaveFormFails) {
  SaveGame g;
  DecoderFixture& f = g.f;
  g.runBody(" ! v1, 1\n QB 1, 2, v3, 4\n ! v1, 2");
  EXPECT_EQ(f.var(1), 1);
  EXPECT_EQ(f.runControl().reason(), host::EndReason::CommandFailed);
}

}  // namespace
}  // namespace vantor::testing
