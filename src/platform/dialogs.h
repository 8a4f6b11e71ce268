// Message boxes. Texts are Shift-JIS; an absent caption is shown as
// "Error", as the system does, and recorded as "". A box's detail line is
// UTF-8 (it names files, which may not have a Shift-JIS form).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/volume_window.h"

namespace vantor::platform {

enum class BoxButtons : uint8_t { Ok, YesNo };
enum class BoxAnswer : uint8_t { Ok, Yes, No, Cancel };

const char* boxAnswerName(BoxAnswer answer);

// The scenario's input dialogs: a number with an up-down control and its
// range, a text with a prompt and a maximum, and a borderless edit placed
// on the game screen.
enum class InputDialogKind : uint8_t { Number, Text, Inplace };

struct InputDialogRequest {
  InputDialogKind kind = InputDialogKind::Text;
  std::string caption;       // Shift-JIS; Number: the window caption
  std::string prompt;        // Shift-JIS; Text: the prompt line
  std::string text;          // Shift-JIS; Text, Inplace: the text shown at first
  int maxChars = 0;          // Text, Inplace: full-width characters (2 bytes each)
  uint16_t initial = 0;      // Number: the value shown at first (the default)
  uint16_t minimum = 0;
  uint16_t maximum = 0;
  int x = 0, y = 0;          // Inplace: top-left corner in game-screen pixels
  int fontSize = 16;         // Inplace: the edit's height in pixels
};

struct InputDialogAnswer {
  bool ok = false;     // false: cancelled
  std::string text;    // Shift-JIS, on OK for Text and Inplace
  uint16_t value = 0;  // on OK for Number, within the range
};

// The file dialogs: choosing a file to open (the scenario's file-open
// dialog) or a name to save under (the screen capture). Texts and paths are
// Shift-JIS; the pattern is a filter such as "*.BMP" or "*.txt;*.dat".
enum class FileDialogKind : uint8_t { Open, Save };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string title;        // the window title
  std::string pattern;      // one filter, shown as its own description
  std::string initialName;  // the name shown at first (may hold a directory)
};

struct FileDialogAnswer {
  bool ok = false;   // false: cancelled
  std::string path;  // Shift-JIS, on OK: the chosen file
};

// The network dialog: create a channel or join one at an address.
inline constexpr int kNetworkJoin = 1;
inline constexpr int kNetworkCreate = 2;

struct NetworkDialogRequest {
  int mode = kNetworkCreate;             // the choice shown at first
  std::array<uint8_t, 4> local{};        // this machine's address, shown when creating
  std::array<uint8_t, 4> join{};         // the stored join address, shown when joining
};

struct NetworkDialogAnswer {
  bool ok = false;                       // false: cancelled
  int mode = kNetworkCreate;
  std::string address;                   // the address field's text (ASCII) on OK
  // The stored join address as the field's edits while joining left it
  // (also when cancelled); none when it was not edited.
  std::optional<std::array<uint8_t, 4>> join;
};

// "a.b.c.d" of an address, as the network dialog shows it.
std::string dottedAddress(const std::array<uint8_t, 4>& address);
// The network dialog's field read as "%d.%d.%d.%d": parts that are missing
// are 0, each part is cut to a byte.
std::array<uint8_t, 4> parseJoinAddress(const std::string& text);

// The About box: its caption, the lines of text beside the icon, the
// version in its read-only field, and its two buttons (all Shift-JIS).
// The home-page button calls `openHomePage`, then ends the box.
struct AboutRequest {
  std::string caption;
  std::vector<std::string> lines;
  std::string version;
  std::string homePageLabel;
  std::string closeLabel;
  std::function<void()> openHomePage;
};

// How the About box ended: after the home-page button, or when it lost
// the focus to another window (1); closed (2).
enum class AboutResult : uint8_t { Left = 1, Closed = 2 };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box and returns the answer. Main thread only.
  virtual BoxAnswer messageBox(const std::string& sjisText,
                               const std::optional<std::string>& sjisCaption,
                               BoxButtons buttons) = 0;
  // The same with a detail line: what the engine knows about a failure
  // (which file, which entry, what is wrong with it), shown under the
  // text. A backend without a place for it shows the box without it.
  virtual BoxAnswer messageBox(const std::string& sjisText, const std::optional<std::string>& sjisCaption,
                               BoxButtons buttons, const std::string& detail) {
    (void)detail;
    return messageBox(sjisText, sjisCaption, buttons);
  }
  // Runs an input dialog modally and returns what the player entered.
  // A dialog a backend cannot show is cancelled. Main thread only.
  virtual InputDialogAnswer inputDialog(const InputDialogRequest& request) {
    (void)request;
    return {};
  }
  // Runs a file dialog modally. The current directory is the same after it
  // as before. A backend that cannot show it cancels. Main thread only.
  virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) {
    (void)request;
    return {};
  }
  // Runs the network dialog modally. A backend that cannot show it cancels.
  virtual NetworkDialogAnswer networkDialog(const NetworkDialogRequest& request) {
    (void)request;
    return {};
  }
  // Shows the modeless volume window over `model`, which must outlive it
  // (until closeVolumeWindow). False when it is already open, or when the
  // backend has none. The game goes on while it is open; what the player
  // does in it never reaches the game's input. Main thread only.
  virtual bool openVolumeWindow(VolumeWindowModel& model) {
    (void)model;
    return false;
  }
  // Destroys it (nothing when it is not open); the player may also close it.
  virtual void closeVolumeWindow() {}
  virtual bool volumeWindowOpen() const { return false; }
  // Runs the About box modally. A backend that cannot show it closes it.
  // Main thread only.
  virtual AboutResult aboutBox(const AboutRequest& request) {
    (void)request;
    return AboutResult::Closed;
  }
};

}  // namespace vantor::platform
