/*
 * Finds the program's directory through the /proc link to its executable, or from `argv0` if that
 * fails.
 */
#include "platform/program_path.h"

#include <filesystem>

namespace vantor::platform {

std::string programDirectory(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path().string();
}

}  // namespace vantor::platform
