#include "archive/discovery.h"

#include <optional>

namespace vantor::archive {
namespace {

constexpr std::string_view kOneLetterProbe = "ADISK.QRC";
constexpr std::string_view kArchiveExtension = ".QRC";
constexpr size_t kPrefixedTail = 6;  // kind letter, volume letter, ".QRC"

// The key name of a "-R=KEY" (or "/r=KEY") switch. It is a switch only at
// the very start of the command line (a folder such as "my-R=game" stays a
// folder), and a command line that names an existing directory is always
// that directory (a folder may be called "-R=x"; "/R=x" may be a path).
std::optional<std::string> configurationKey(const std::string& commandLine, platform::Files& files) {
  if (commandLine.size() < 4 || (commandLine[0] != '-' && commandLine[0] != '/')) return std::nullopt;
  if ((commandLine[1] != 'R' && commandLine[1] != 'r') || commandLine[2] != '=') return std::nullopt;
  if (files.isDirectory(commandLine)) return std::nullopt;
  return commandLine.substr(3);
}

bool endsWithIgnoringCase(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  name.remove_prefix(name.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != tail[i]) return false;
  }
  return true;
}

void fillNames(VolumeNames& names, std::string_view prefix, bool prefixed) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const KindInfo& info = kindInfo(static_cast<ResourceKind>(kind));
    for (int volume = 1; volume <= kVolumeCount; ++volume) {
      names[kind][volume] =
          formatVolumeName(prefixed ? info.prefixedPattern : info.oneLetterPattern, prefix, volume);
    }
  }
}

}  // namespace

bool discoverVolumeNames(const std::string& commandLine, platform::Platform& platform,
                         Configuration& configuration, VolumeNames& names) {
  names = VolumeNames{};
  platform::Files& files = platform.files;
  if (auto key = configurationKey(commandLine, files)) {
    configuration.readVolumeNames(*key, names);
    return true;
  }

  if (!commandLine.empty() && !files.changeDirectory(commandLine)) {
    // The box shows the path as given; a native (UTF-8) path is shown in
    // its Shift-JIS form when it has one.
    const std::string text = platform.codec.fromUtf8(commandLine).value_or(commandLine);
    const std::string detail = files.isDirectory(commandLine) ? "the game folder " + commandLine + " cannot be entered"
                                                              : "there is no folder " + commandLine;
    platform.dialogs.messageBox(text, std::nullopt, platform::BoxButtons::Ok, detail);
  }

  if (files.open(files.resolveGameName(kOneLetterProbe), platform::OpenMode::Read)) {
    fillNames(names, "", false);
    return true;
  }

  for (const std::string& name : files.list(".")) {
    if (!endsWithIgnoringCase(name, kArchiveExtension)) continue;
    // The first archive the listing gives decides, as the system's search did.
    const std::string sjisName = platform.codec.fromUtf8(name).value_or(name);
    if (sjisName.size() < kPrefixedTail) return false;
    fillNames(names, std::string_view(sjisName).substr(0, sjisName.size() - kPrefixedTail), true);
    return true;
  }
  return false;
}

}  // namespace vantor::archive
