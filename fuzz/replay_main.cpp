// Replays fuzz inputs through a target's entry function, without libFuzzer:
// every file in the folders given, in name order, then once more in the
// reverse order. A target that keeps its engine from one input to the next
// records each input's outcome; both runs of an input must give the same
// one, or a state left by an earlier input changed it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> readInput(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string runOne(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = readInput(path);
  // A copy of its own, as libFuzzer gives, so that a read past the end is seen.
  std::vector<uint8_t> input(bytes);
  static uint8_t none = 0;  // libFuzzer never passes a null pointer
  vantor::fuzzing::lastOutcome().clear();
  LLVMFuzzerTestOneInput(input.empty() ? &none : input.data(), input.size());
  return vantor::fuzzing::lastOutcome();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
      return 1;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  vantor::fuzzing::recordingOutcomes() = true;
  std::vector<std::string> outcomes;
  for (const auto& path : inputs) outcomes.push_back(runOne(path));
  int differing = 0;
  for (size_t i = inputs.size(); i-- > 0;) {
    const std::string again = runOne(inputs[i]);
    if (again == outcomes[i]) continue;
    ++differing;
    const std::string& first = outcomes[i];
    size_t at = 0;
    while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
    const size_t from = at > 100 ? at - 100 : 0;
    std::fprintf(stderr, "%s: another outcome after other inputs ran, from byte %zu:\n  first: %s\n  again: %s\n",
                 inputs[i].string().c_str(), at, first.substr(from, 160).c_str(), again.substr(from, 160).c_str());
  }
  std::printf("%zu inputs replayed twice, %d with another outcome\n", inputs.size(), differing);
  return differing == 0 ? 0 : 1;
}
