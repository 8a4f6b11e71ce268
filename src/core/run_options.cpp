/*
 * Reads the command line in one pass from left to right, writing into a copy of the base settings,
 * so a repeated option keeps its last value. Two local helpers fetch an option's value, either
 * from after its '=' or from the next argument. The first bad argument ends the parse with a
 * message and no result. Rules that join two options are checked after the pass, when their order
 * no longer matters.
 */
#include "core/run_options.h"

#include <charconv>
#include <cstdlib>

namespace vantor::core {
namespace {

// The whole text must be one number: for "12x" from_chars stops at the x, short of the end, and
// the result is false. Spaces in front and a plus sign fail too, and so does a value too large for
// T, which leaves out unchanged.
template <typename T>
bool parseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "-R=KEY" and "/R=KEY" are the engine's own switch, not an option.
bool isConfigSwitch(const std::string& arg) {
  // More than three characters means the key holds at least one, so "-R=" is no switch and ends up
  // as an unknown option.
  return arg.size() > 3 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'R' || arg[1] == 'r') && arg[2] == '=';
}

}  // namespace

const char* usageText() {
  // A hex escape swallows every hex digit after it, so the character that follows one of these
  // must not be 0-9 or a-f.
  return "usage: vantor36 [options] [GAME_DIR | -R=KEY]\n"
         "  --headless              the headless backend (no window, no sound; input from a script)\n"
         "  --script FILE           input script (headless only)\n"
         "  --state-out FILE        when the run ends, write the end state as JSON\n"
         "  --screenshot-out FILE   when the run ends, write the visible screen as PNG\n"
         "  --coverage-out FILE     when the run ends, write which commands ran: {page: [positions]} as JSON\n"
         "  --max-steps N           end the run after N commands\n"
         "  --max-time MS           end the run after MS ms of engine time\n"
         "  --answer-waits N        where the script ends, answer up to N more waits and play on (headless):\n"
         "                          Enter at a key wait, the two below at text and number dialogs; a menu ends the run\n"
         "  --answer-text TEXT      the text they get (default \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88)\n"
         "  --answer-number N       the number they get (default 1)\n"
         "  --answer-leave-key NAME after --answer-key-repeats N Enters at one key wait (default 3; 0 never),\n"
         "                          press this key there instead (default Escape)\n"
         "  --clock virtual|real    default: virtual when headless, real otherwise\n"
         "  --config-dir DIR        where registry.reg lives\n"
         "  --variant 3.14|3.14a    engine variant (default " VANTOR_DEFAULT_VARIANT ")\n"
         "  --scale N|fit           integer window scale (default: the largest that fits)\n"
         "  --filter nearest|linear scaling filter\n"
         "  --renderer auto|software|gpu  how the window draws (default auto: the GPU when it is one)\n"
         "  --fullscreen            start full-screen\n"
         "  --soundfont FILE        General MIDI SoundFont\n"
         "  --midi-gain G           MIDI synthesiser gain\n"
         "  --mute                  no sound output\n"
         "  --volume-window         open the volume window with the game window\n"
         "  --font-gothic FILE      font standing in for the gothic face\n"
         "  --font-mincho FILE      font standing in for the mincho face\n"
         "  --save-dir DIR          where every file the game writes goes (default: the game directory)\n"
         "  --trace                 every command with page:position on stderr\n"
         "  -h, --help              this text\n"
         "  --version               the version\n"
         "Exit status: 0 when the run ended, 1 when start-up failed, 2 for bad options.\n";
}

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string& error,
                                          const RunOptions& base) {
  RunOptions options = base;
  // Tracks only what args gives, so one directory here may replace a command line that came with
  // base.
  bool havePositional = false;
  // Set only by --clock in args; a virtual clock that came with base does not trigger the check
  // after the loop.
  bool virtualClockAsked = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string inlineValue;
    bool hasInline = false;
    // Only a double dash splits at '=', so "-R=KEY" stays whole. The first '=' counts:
    // "--answer-text=a=b" gives the value "a=b".
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        // Kept apart from the text because "--answer-text=" gives an empty value, which must not
        // pull in the next argument.
        hasInline = true;
      }
    }
    auto value = [&](std::string& out) -> bool {
      if (hasInline) {
        out = inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      // Moves the loop's own index on, so the value is not read again as an argument; it is taken
      // even when it begins with a dash.
      out = args[++i];
      return true;
    };
    auto number = [&](uint64_t& out) -> bool {
      std::string text;
      if (!value(text)) return false;
      if (!parseNumber(text, out)) {
        error = "option " + arg + " needs a number, not '" + text + "'";
        return false;
      }
      return true;
    };
    std::string text;
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after this, so a bad option later still gives an error instead of the help
      // flag.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      if (!value(options.scriptPath)) return std::nullopt;
    } else if (arg == "--state-out") {
      if (!value(options.stateOut)) return std::nullopt;
    } else if (arg == "--screenshot-out") {
      if (!value(options.screenshotOut)) return std::nullopt;
    } else if (arg == "--coverage-out") {
      if (!value(options.coverageOut)) return std::nullopt;
      // The decoder records positions only when its settings say so; the path alone would not turn
      // that on.
      options.engine.coverage = true;
    } else if (arg == "--max-steps") {
      if (!number(options.maxSteps)) return std::nullopt;
    } else if (arg == "--max-time") {
      if (!number(options.maxTimeMs)) return std::nullopt;
    } else if (arg == "--answer-waits") {
      if (!number(options.answers.limit)) return std::nullopt;
    } else if (arg == "--answer-text") {
      if (!value(options.answers.text)) return std::nullopt;
    } else if (arg == "--answer-number") {
      if (!value(text)) return std::nullopt;
      if (!parseNumber(text, options.answers.number)) {
        error = "option --answer-number needs a number, not '" + text + "'";
        return std::nullopt;
      }
    } else if (arg == "--answer-key-repeats") {
      uint64_t repeats = 0;
      if (!number(repeats)) return std::nullopt;
      // Checked before the cast to int, which could cut a large value down to a small one:
      // 4294967301 would become 5 with a 32-bit int.
      if (repeats > 1000) {
        error = "--answer-key-repeats takes a number from 0 to 1000";
        return std::nullopt;
      }
      options.answers.keyRepeats = static_cast<int>(repeats);
    } else if (arg == "--answer-leave-key") {
      if (!value(options.answers.leaveKey)) return std::nullopt;
    } else if (arg == "--clock") {
      if (!value(text)) return std::nullopt;
      if (text != "virtual" && text != "real") {
        error = "--clock takes virtual or real";
        return std::nullopt;
      }
      options.virtualClock = text == "virtual";
      // A later --clock real clears this again, so only the last --clock counts in the check
      // below.
      virtualClockAsked = text == "virtual";
    } else if (arg == "--config-dir") {
      if (!value(options.configDir)) return std::nullopt;
    } else if (arg == "--variant") {
      if (!value(text)) return std::nullopt;
      if (text == "3.14") {
        options.engine.variant = Variant::V314;
      } else if (text == "3.14a") {
        options.engine.variant = Variant::V314a;
      } else {
        error = "--variant takes 3.14 or 3.14a";
        return std::nullopt;
      }
    } else if (arg == "--scale") {
      if (!value(text)) return std::nullopt;
      uint64_t n = 0;
      if (text == "fit") {
        // The two fields are set as a pair, so the last --scale wins whole: after "--scale 3
        // --scale fit" scale is 0 and fit is true. A plain 0 is refused, since 0 stands for no
        // scale given.
        options.scale = 0;
        options.fit = true;
      } else if (parseNumber(text, n) && n >= 1 && n <= 16) {
        options.scale = static_cast<int>(n);
        options.fit = false;
      } else {
        error = "--scale takes a number from 1 to 16, or fit";
        return std::nullopt;
      }
    } else if (arg == "--filter") {
      if (!value(text)) return std::nullopt;
      if (text != "nearest" && text != "linear") {
        error = "--filter takes nearest or linear";
        return std::nullopt;
      }
      options.linearFilter = text == "linear";
    } else if (arg == "--renderer") {
      if (!value(text)) return std::nullopt;
      if (text != "auto" && text != "software" && text != "gpu") {
        error = "--renderer takes auto, software or gpu";
        return std::nullopt;
      }
      options.renderer = text == "software" ? platform::RendererChoice::Software
                         : text == "gpu"    ? platform::RendererChoice::Gpu
                                            : platform::RendererChoice::Auto;
    } else if (arg == "--fullscreen") {
      options.engine.fullScreen = true;
    } else if (arg == "--soundfont") {
      if (!value(options.engine.soundFont)) return std::nullopt;
    } else if (arg == "--midi-gain") {
      if (!value(text)) return std::nullopt;
      char* end = nullptr;
      double gain = std::strtod(text.c_str(), &end);
      // strtod reads nothing from an empty text and leaves end on its closing zero, so emptiness
      // needs its own test. The range is a negated pair because "nan" parses but fails both
      // comparisons, and is refused this way.
      if (text.empty() || *end != '\0' || !(gain >= 0.0 && gain <= 10.0)) {
        error = "--midi-gain takes a number from 0 to 10";
        return std::nullopt;
      }
      options.engine.midiGain = gain;
    } else if (arg == "--mute") {
      options.engine.mute = true;
    } else if (arg == "--volume-window") {
      options.engine.volumeWindow = true;
    } else if (arg == "--font-gothic") {
      if (!value(options.fontGothic)) return std::nullopt;
    } else if (arg == "--font-mincho") {
      if (!value(options.fontMincho)) return std::nullopt;
    } else if (arg == "--save-dir") {
      if (!value(options.engine.saveDirectory)) return std::nullopt;
    } else if (arg == "--trace") {
      options.engine.trace = true;
    } else if (arg.size() > 1 && arg[0] == '-' && !isConfigSwitch(arg)) {
      // A lone "-", "-R=KEY" and whatever starts with a slash, such as "/R=KEY" or a full path, do
      // not come here and count as the positional argument.
      error = "unknown option " + arg;
      return std::nullopt;
    } else {
      // A flag, not a test for empty text, because an empty argument also takes the one place.
      if (havePositional) {
        error = "only one game directory (or -R=KEY) may be given";
        return std::nullopt;
      }
      options.commandLine = arg;
      havePositional = true;
    }
  }
  // Tested after the loop, so --script may come before --headless. A script path that base brought
  // in counts too.
  if (!options.scriptPath.empty() && !options.headless) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  if (virtualClockAsked && !options.headless) {
    error = "--clock virtual needs --headless (the window runs on real time)";
    return std::nullopt;
  }
  return options;
}

}  // namespace vantor::core
