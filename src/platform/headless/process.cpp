/*
 * Logs program starts and shell opens on stderr and reports them as done, launching nothing.
 */
#include "platform/headless/process.h"

#include <cstdio>

namespace vantor::platform {
namespace {

class EndedChild final : public ChildProcess {
 public:
  // Ended from the start, so a loop on running() stops at once.
  bool running() override { return false; }
};

}  // namespace

std::unique_ptr<ChildProcess> LoggedProcess::start(const std::string& path) {
  std::fprintf(stderr, "vantor36: would start \"%s\"\n", path.c_str());
  return std::make_unique<EndedChild>();
}

bool LoggedProcess::shellOpen(const std::string& target) {
  std::fprintf(stderr, "vantor36: would open \"%s\"\n", target.c_str());
  return true;
}

}  // namespace vantor::platform
