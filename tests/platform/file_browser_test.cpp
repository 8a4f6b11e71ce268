// The file dialog's browsing, without drawing it: filters, folders, the
// name field and what OK chooses.
#include "platform/file_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/cp932_codec.h"
#include "platform/posix/files.h"
#include "tests/support/run_program.h"

namespace vantor::platform {
namespace {

TEST(FileFilter, MatchesPatternsIgnoringCase) {
  struct Case {
    const char* filter;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.BMP", "shot.bmp", true},   {"*.BMP", "shot.bmpx", false}, {"*.txt;*.dat", "A.DAT", true},
      {"*.txt; *.dat", "a.dat", true}, {"*.txt", "a.dat", false},   {"*.*", "noextension", true},
      {"", "anything", true},        {"QUCG????.BMP", "qucg0001.bmp", true}, {"QUCG????.BMP", "qucg01.bmp", false},
      {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesFileFilter(c.filter, c.name), c.matches) << c.filter << " " << c.name;
}

class FileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp / "Saves");
    std::filesystem::create_directories(temp / "art");
    for (const char* name : {"b.BMP", "A.bmp", "notes.txt", ".hidden.bmp", "Saves/in.bmp"}) std::ofstream(temp / name) << "x";
    // The working directory belongs to the whole process. It is changed because a browser without
    // a folder in its initial name starts there, and TearDown puts it back before temp is
    // destroyed.
    before = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
  }
  void TearDown() override { std::filesystem::current_path(before); }
  std::vector<std::string> names(const FileBrowser& b) {
    std::vector<std::string> out;
    for (const auto& e : b.entries()) out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
  }
  // Declared before files, which is built from it: members are initialised in the order of their
  // declaration.
  Cp932Codec codec;
  PosixFiles files{codec};
  testing::TempDir temp;
  std::filesystem::path before;
};

TEST_F(FileBrowserTest, ShowsFoldersThenMatchingFilesAndMovesBetweenFolders) {
  FileBrowser browser(files, FileDialogKind::Open, "*.bmp", "start.bmp");
  EXPECT_EQ(browser.folder(), std::filesystem::canonical(temp.path()).string());
  EXPECT_EQ(browser.name, "start.bmp");
  // Folders come first, and each part is sorted without regard to case: by bytes "Saves" would
  // precede "art". The filter drops notes.txt, and .hidden.bmp is left out although it matches.
  EXPECT_EQ(names(browser), (std::vector<std::string>{"art/", "Saves/", "A.bmp", "b.BMP"}));
  browser.enter("Saves");
  EXPECT_EQ(names(browser), (std::vector<std::string>{"in.bmp"}));
  browser.up();
  EXPECT_EQ(browser.folder(), std::filesystem::canonical(temp.path()).string());

  // An initial name with a folder starts in that folder.
  FileBrowser inSaves(files, FileDialogKind::Open, "*.bmp", "Saves\\in.bmp");
  EXPECT_EQ(inSaves.folder(), std::filesystem::canonical(temp.path()).string() + "/Saves");
  EXPECT_EQ(inSaves.name, "in.bmp");
}

// choose returns a full path when the dialog is done. An empty string means it stays open, either
// because a folder was entered or because the name was refused.
TEST_F(FileBrowserTest, OkChoosesAFileOrEntersAFolder) {
  const std::string here = std::filesystem::canonical(temp.path()).string();
  FileBrowser open(files, FileDialogKind::Open, "*.bmp", "");
  open.name = "notes.txt";  // typed: the filter only limits the list
  EXPECT_EQ(open.choose(), here + "/notes.txt");
  open.name = "missing.bmp";
  EXPECT_EQ(open.choose(), "");  // opening needs an existing file
  open.name = "Saves";
  EXPECT_EQ(open.choose(), "");
  EXPECT_EQ(open.folder(), here + "/Saves");
  EXPECT_EQ(open.name, "");
  // Resolved against the browser's current folder, which is Saves by now, and not against the
  // working directory.
  open.name = "../art/";
  EXPECT_EQ(open.choose(), "");
  EXPECT_EQ(open.folder(), here + "/art");

  FileBrowser save(files, FileDialogKind::Save, "*.bmp", "");
  save.name = "new.bmp";
  EXPECT_EQ(save.choose(), here + "/new.bmp");
  // A name of blanks alone counts as no name, even when saving.
  save.name = "  ";
  EXPECT_EQ(save.choose(), "");
}

}  // namespace
}  // namespace vantor::platform
