// The two backends: `sdl` (a real window, sound and input) and `headless`
// (a script plays the player, time is virtual). The headless backend is
// used only when asked for. The program carries the headless one; the
// window backend, with the window, dialog and synthesizer libraries it
// needs, is a module the program loads when it opens a window, so that a
// headless run never maps those libraries.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/script_refill.h"

namespace vantor::platform {

struct BackendOptions {
  std::string configDir;          // where registry.reg lives (absolute); "": no file, kept in memory
  bool virtualClock = false;      // --clock virtual
  int scale = 0;                  // --scale N; 0 = the largest that fits
  bool fit = false;               // --scale fit: the image fills the window
  std::optional<bool> linearFilter;  // --filter, when given
  RendererChoice renderer = RendererChoice::Auto;  // --renderer
  bool fullScreen = false;        // --fullscreen
  std::string scriptPath;         // --script (headless only; may be empty)
  std::string scriptText;         // headless: the script itself, when no path is given (tests)
  std::string fontGothic;         // --font-gothic
  std::string fontMincho;         // --font-mincho
  std::string programDirectory;   // where the vantor36 binary lives
  bool mute = false;              // --mute: open no sound device
  std::string soundFont;          // --soundfont (empty: the system's General MIDI SoundFont)
  double midiGain = 1.0;          // --midi-gain
};

// One message box as it was shown: texts converted to UTF-8.
struct BoxRecord {
  std::string caption;  // "" when the box had none
  std::string text;
  BoxButtons buttons = BoxButtons::Ok;
  std::string detail;  // "" when the engine added none
  BoxAnswer answer = BoxAnswer::Ok;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Platform& platform() = 0;
  // Every message box shown so far, in order.
  virtual const std::vector<BoxRecord>& boxes() const = 0;
  // Headless: what answers the game when the input script is used up, and
  // the lines it gave. A window has no script: nothing to refill.
  virtual void setScriptRefill(ScriptRefill) {}
  virtual const std::vector<std::string>& refilledScript() const {
    static const std::vector<std::string> none;
    return none;
  }
};

// Both return null and set `error` when the backend cannot start.
std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options, std::string& error);
std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, std::string& error);

// The window backend's module: its file name and the two names it
// exports, its build stamp and the function that answers through
// `makeSdlBackend`. The module uses the program's own platform code
// (signals, clocks, fonts, code tables), so it works only with the program
// of its own build: one whose stamp differs is not used. The backend the
// function returns is the caller's to delete.
inline constexpr char kSdlModuleFile[] = "vantor36-sdl.so";
inline constexpr char kSdlModuleBuild[] = "vantor36SdlModuleBuild";
inline constexpr char kSdlModuleEntry[] = "vantor36SdlBackend";
using SdlModuleEntry = Backend* (*)(const BackendOptions* options, std::string* error);

// The window backend from its module, loaded the first time it is asked
// for. The module is looked for only beside the program (`options`'s
// programDirectory: the build tree) and in ../lib/vantor36/ from there
// (an installed program), never in the current folder or a search path.
// Null with `error` set when the module is missing, cannot be loaded, or
// the backend cannot start.
std::unique_ptr<Backend> loadSdlBackend(const BackendOptions& options, std::string& error);

}  // namespace vantor::platform
