// vantor-tool save dump, run as a program: every part of a save file under
// its name, and files that are no saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/save_record.h"
#include "tests/support/json.h"
#include "tests/support/run_program.h"

namespace vantor::tools {
namespace {

using vantor::testing::parseJson;
using vantor::testing::runProgram;
using vantor::testing::TempDir;
using vantor::testing::writeFile;

// Copies by range, so zero bytes in the image do not end the string.
std::string asText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(SaveTool, DumpsEveryPartByName) {
  archive::SaveRecord r;
  // The first value comes out as the selection window's font size and the last as the message
  // window's frame colour, which ties both ends of the list to their names.
  r.settings = {44, 1, 2, 3, 16, 5, 6, 7};
  r.selectionSlots.assign(256, {10, 20, 109, 59});
  r.messageSlots.assign(256, {0, 0, 639, 399});
  r.page = 3;
  r.position = 99;
  r.strings = {"abc", "\x82\xA0"};  // "あ"
  r.callStack = {0xEE, 1, 0, 0, 0};
  r.pages.resize(257);
  r.pages[2].inUse = true;
  r.pages[2].values = {7, 8};
  // Long strings first, then short ones: a tail of 50 bytes stays.
  archive::SaveRecord longer = r;
  // Fifty more bytes in the strings make the first image longer. Rewriting it with the shorter
  // record does not cut the file, so 50 old bytes remain behind the end mark.
  longer.strings[0] += std::string(50, 'z');
  const auto first = archive::rewriteSaveImage(archive::newSaveFileImage(), archive::kFullSave, longer);
  const auto image = archive::rewriteSaveImage(first, archive::kFullSave, r);
  TempDir dir;
  writeFile(dir / "ASLEEP.QVK", asText(image));

  auto dumped = runProgram(VANTOR_TOOL, {"save", "dump", (dir / "ASLEEP.QVK").string()});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  auto json = parseJson(dumped.out);
  ASSERT_TRUE(json) << dumped.out;
  const auto& j = *json;
  EXPECT_EQ(j["identification"].string, "Vantor3.5 SaveData(c)QUILL-MARK");
  EXPECT_EQ(j["version"].integer(), 0x00350200);
  EXPECT_EQ(j["size"].integer(), static_cast<long long>(image.size()));
  const auto& state = j["state_area"];
  EXPECT_EQ(state["selection_window"]["fontSize"].integer(), 44);
  EXPECT_EQ(state["message_window"]["frameColour"].integer(), 7);
  // The dump gives a width where the record has a right edge: 109 - 10 + 1 = 100.
  EXPECT_EQ(state["selection_window"]["slots"][0][2].integer(), 100);
  // The record was given 256 slots, but the file keeps 128 for a window.
  EXPECT_EQ(state["message_window"]["slots"].array.size(), 128u);
  EXPECT_EQ(state["page"].integer(), 3);
  EXPECT_EQ(state["position"].integer(), 99);
  EXPECT_EQ(j["table_of_contents"]["call_stack"].integer(), 4096);
  // Blocks follow each other from 4096. The call stack takes 16 + 5 = 21 bytes, the strings 16 +
  // 7, counting a closing zero for each, so page 2 starts at 4140.
  EXPECT_EQ(j["table_of_contents"]["variable_pages"]["2"].integer(), 4096 + 21 + 16 + 7);
  EXPECT_EQ(j["blocks"]["call_stack"]["data"].string, "ee01000000");
  EXPECT_EQ(j["blocks"]["strings"]["count"].integer(), 2);
  // The readable form is converted to UTF-8; the hex form beside it keeps the Shift-JIS bytes of
  // the file.
  EXPECT_EQ(j["blocks"]["strings"]["strings"][1].string, "\xE3\x81\x82");
  EXPECT_EQ(j["blocks"]["strings"]["strings_hex"][1].string, "82a0");
  EXPECT_EQ(j["blocks"]["variable_pages"][0]["page"].integer(), 2);
  EXPECT_EQ(j["blocks"]["variable_pages"][0]["values"][1].integer(), 8);
  // The page block has two 16-bit values after its 16 bytes, 20 in total, which puts the mark at
  // 4160.
  EXPECT_EQ(j["end_mark"]["offset"].integer(), 4096 + 21 + 23 + 20);
  EXPECT_TRUE(j["end_mark"]["present"].boolean);
  EXPECT_EQ(j["tail"]["length"].integer(), 50);
}

TEST(SaveTool, RefusesFilesThatAreNoSaves) {
  TempDir dir;
  writeFile(dir / "short", std::string(100, 'x'));
  // Status 1 stands for a file that cannot be dumped, too short or missing; an unknown sub-command
  // gives 2, and asking for help gives 0.
  auto shortFile = runProgram(VANTOR_TOOL, {"save", "dump", (dir / "short").string()});
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_NE(shortFile.err.find("shorter than 4096 bytes"), std::string::npos) << shortFile.err;
  EXPECT_EQ(runProgram(VANTOR_TOOL, {"save", "dump", (dir / "missing").string()}).status, 1);
  EXPECT_EQ(runProgram(VANTOR_TOOL, {"save", "list"}).status, 2);
  EXPECT_EQ(runProgram(VANTOR_TOOL, {"save", "--help"}).status, 0);
}

}  // namespace
}  // namespace vantor::tools
