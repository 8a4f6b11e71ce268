// Call-stack control: 'UC', 'UD', 'UG', 'UR', 'US', and 'UP' (placeholder
// boxes, and starting another program, which ends the run).
#include <string>

#include "core/scenario_decoder.h"

namespace vantor::core {

bool ScenarioDecoder::commandU() {
  auto restore = [this](uint16_t p, uint16_t i, uint16_t v) { writeBack(p, i, v); };
  uint8_t sub = reader_.readByte();
  VariableAddress v;
  switch (sub) {
    case 'C': {
      uint8_t b = reader_.readByte();
      auto n = static_cast<int32_t>(reader_.evaluate());
      if (b == 0) {
        callStack_.dropPageCalls(-1, restore);
        callStack_.assign(nullptr, 0);
      } else if (b == 1) {
        callStack_.dropSubroutines(n, restore);
      } else if (b == 2) {
        callStack_.dropPageCalls(n, restore);
      } else {
        return false;
      }
      return true;
    }
    case 'D': {
      uint16_t n = reader_.evaluate();
      if (reader_.overrun()) return false;
      if (n == 0) {
        callStack_.dropPageCalls(-1, restore);
        callStack_.assign(nullptr, 0);
        reader_.loadPage(1);
        return true;
      }
      if (n != 1) return false;
      callStack_.dropSubroutines(-1, restore);
      uint16_t page = 0;
      int32_t position = 0;
      if (!callStack_.popPageCall(page, position)) return false;
      if (!reader_.loadPage(page)) return false;
      reader_.setPosition(position);
      return true;
    }
    case 'G': {
      if (!reader_.readVariableWithEnd(true, v)) return false;
      uint16_t n = reader_.evaluate();
      for (uint16_t k = n; k > 0; --k) {
        uint16_t page, index, value;
        if (!callStack_.popSavedVariable(page, index, value)) return false;
        reader_.variables().set({v.page, static_cast<uint16_t>(v.index + k - 1)}, value);
      }
      return true;
    }
    case 'R': {
      if (!reader_.readVariableWithEnd(true, v)) return false;
      const int32_t values[] = {0,
                                callStack_.pageDepth(),
                                callStack_.returnDepth(),
                                callStack_.savedVariables(),
                                callStack_.returnsInPageCall(),
                                callStack_.variablesInFrame()};
      for (int k = 0; k < 6; ++k) {
        reader_.variables().set({v.page, static_cast<uint16_t>(v.index + k)}, static_cast<uint16_t>(values[k]));
      }
      return true;
    }
    case 'S': {
      if (!reader_.readVariableWithEnd(true, v)) return false;
      uint16_t n = reader_.evaluate();
      for (uint16_t k = 0; k < n; ++k) {
        VariableAddress at{v.page, static_cast<uint16_t>(v.index + k)};
        // More saved variables than the stack holds end the run.
        if (!callStack_.pushSavedVariable(at.page, at.index, reader_.variables().get(at))) return false;
      }
      return true;
    }
    case 'P':
      return startProgramCommand(reader_.readByte());
    default:
      return false;
  }
}

namespace {

// "まだ": the caption of the placeholder boxes of 'UP' 0 and 1.
constexpr const char* kNotYetCaption = "\x82\xdc\x82\xbe";
constexpr size_t kDirectoryMax = 259;

// The program of a command line: its first word, or a quoted first part.
std::string programOf(const std::string& commandLine) {
  size_t i = commandLine.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  if (commandLine[i] == '"') {
    const size_t close = commandLine.find('"', i + 1);
    return commandLine.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
  }
  const size_t blank = commandLine.find(' ', i);
  return commandLine.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
}

}  // namespace

bool ScenarioDecoder::startProgramCommand(uint8_t b) {
  switch (b) {
    case 0:
      reader_.evaluate();
      reader_.evaluate();
      platform_.dialogs.messageBox("UP0", std::string(kNotYetCaption), platform::BoxButtons::Ok);
      return true;
    case 1: {
      std::string ignored;
      reader_.readStringArgument(ignored);
      reader_.evaluate();
      platform_.dialogs.messageBox("UP1", std::string(kNotYetCaption), platform::BoxButtons::Ok);
      return true;
    }
    case 2: {
      std::string directory;
      std::string commandLine;
      reader_.readStringArgument(directory);
      reader_.readStringArgument(commandLine);
      if (directory.size() > kDirectoryMax) directory.resize(kDirectoryMax);
      if (!directory.empty()) platform_.files.changeDirectory(platform_.files.resolveGameName(directory));
      // The program is started by its name alone, never through a shell:
      // a game's command line cannot make it run anything else.
      const std::string program = programOf(commandLine);
      if (!program.empty()) {
        const bool bare = program.find_first_of("/\\") == std::string::npos;
        std::optional<std::string> path;
        if (bare) path = platform_.process.findOnSearchPath(platform_.codec.toUtf8(program));
        if (!path) path = platform_.files.resolveGameName(program);
        platform_.process.start(*path);
      }
      // The run ends here; the program is not waited for.
      return false;
    }
    default: return false;
  }
}

}  // namespace vantor::core
