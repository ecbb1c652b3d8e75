// SPDX-License-Identifier: MIT
// What a whole run of tavlen.com costs on the emulated PC of
// tests/dos/emulator.h, counted rather than timed: the instructions the CPU
// runs from the first byte of the image to function 4Ch, the deepest the
// stack goes and the image's size, at N = 25, at -2147483645, and the most
// over the N that cost the most (below). The time Google Benchmark prints is
// the emulator's, not the program's.
//
// Another image, such as the one of an earlier build, is counted beside it
// when the environment names it:
//   TAVLEN_BENCH_DOS_BEFORE=/path/to/tavlen.com build/bench/bench/dos_bench
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "solver/solver.h"
#include "tests/dos/emulator.h"
#include "tests/scratch.h"

namespace {

using tavlen::dos_test::PcOutcome;
using tavlen::dos_test::PcSetup;

constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

// A run costs the most where the most characters are read and written: the
// count is the same few steps at every N, its table entry aside. So: every
// residue mod 280 at the largest ten-digit N of that residue; the four
// lowest N, eleven characters each; and at every residue the largest N
// whose tally takes eleven characters, a minus and ten digits.
std::vector<std::int32_t> Costliest() {
  std::vector<std::int32_t> sample;
  for (std::int32_t i = 0; i < 280; ++i) sample.push_back(kMost - i);
  for (std::int32_t n = kLeast; n <= kLeast + 3; ++n) sample.push_back(n);
  for (std::int32_t i = 0; i < 280; ++i) {
    for (std::int32_t n = kMost - i; n > 0; n -= 280) {
      if (tavlen::CountFor(n) <= -1000000000) {
        sample.push_back(n);
        break;
      }
    }
  }
  return sample;
}

void CountRuns(benchmark::State& state, const std::string& path,
               const std::vector<std::int32_t>& sample) {
  const std::vector<std::uint8_t> image = tavlen::dos_test::ReadImage(path);
  if (image.empty()) {
    state.SkipWithError((path + " is missing: run the dos workflow first").c_str());
    return;
  }
  tavlen::tests::ScratchFolder folder;
  PcSetup setup;
  setup.count_instructions = true;
  std::uint64_t most = 0;
  std::int32_t most_at = 0;
  std::uint32_t stack = 0;
  for ([[maybe_unused]] auto _ : state) {
    for (const std::int32_t n : sample) {
      tavlen::tests::WriteFile("tavlen.in", std::to_string(n) + "\r\n");
      const PcOutcome outcome = tavlen::dos_test::RunOnPc(image, setup);
      if (!outcome.failures.empty() || outcome.status != 0) {
        state.SkipWithError(("the run at N = " + std::to_string(n) + " was not clean").c_str());
        return;
      }
      if (outcome.instructions > most) {
        most = outcome.instructions;
        most_at = n;
      }
      stack = std::max(stack, outcome.stack_used);
    }
  }
  state.counters["instructions"] = static_cast<double>(most);
  state.SetLabel("the most at N = " + std::to_string(most_at));
  state.counters["stack"] = stack;
  state.counters["bytes"] = static_cast<double>(image.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> images = {{"tavlen.com", TAVLEN_DOS_COM}};
  if (const char* before = std::getenv("TAVLEN_BENCH_DOS_BEFORE"); before != nullptr && *before)
    images.emplace_back("before", before);
  const std::vector<std::pair<std::string, std::vector<std::int32_t>>> samples = {
      {"25", {25}}, {"-2147483645", {-2147483645}}, {"costliest", Costliest()}};
  for (const auto& [name, path] : images) {
    for (const auto& [label, sample] : samples) {
      benchmark::RegisterBenchmark(("DosRun/" + name + "/" + label).c_str(),
                                   [path = path, sample = sample](benchmark::State& state) {
                                     CountRuns(state, path, sample);
                                   })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
