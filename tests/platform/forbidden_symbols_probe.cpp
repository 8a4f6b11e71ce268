// Built with the engine's forbidden-symbols header ahead of it, one target
// per use below: each must fail to compile, and the one without a use
// must compile (so the failures come from the header, not from this file).
#include <cstdlib>
#include <cstdio>
#include <thread>

int probe() {
#if defined(PROBE_GETENV)
  return std::getenv("HOME") != nullptr;
#elif defined(PROBE_SYSTEM)
  return std::system("true");
#elif defined(PROBE_POPEN)
  return popen("true", "r") != nullptr;
#elif defined(PROBE_FORK)
  return fork();
#elif defined(PROBE_EXECVP)
  return execvp("true", nullptr);
#elif defined(PROBE_THREAD)
  std::thread worker([] {});
  worker.join();
  return 0;
#else
  return 0;
#endif
}
