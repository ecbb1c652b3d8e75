// SPDX-License-Identifier: MIT
// What a whole run of tavlen.com costs on the emulated PC of
// tests/dos/emulator.h, counted rather than timed: the instructions the CPU
// runs from the first byte of the image to function 4Ch, the deepest the
// stack goes and the image's size, at N = 25 and at the N that takes the
// most instructions (-2147483645). The time Google Benchmark prints is the
// emulator's, not the program's.
//
// Another image, such as the one of an earlier build, is counted beside it
// when the environment names it:
//   TAVLEN_BENCH_DOS_BEFORE=/path/to/tavlen.com build/bench/bench/dos_bench
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/dos/emulator.h"
#include "tests/scratch.h"

namespace {

using tavlen::dos_test::PcOutcome;
using tavlen::dos_test::PcSetup;

void CountRun(benchmark::State& state, const std::string& path, std::int32_t n) {
  const std::vector<std::uint8_t> image = tavlen::dos_test::ReadImage(path);
  if (image.empty()) {
    state.SkipWithError((path + " is missing: run the dos workflow first").c_str());
    return;
  }
  tavlen::tests::ScratchFolder folder;
  tavlen::tests::WriteFile("tavlen.in", std::to_string(n) + "\r\n");
  PcSetup setup;
  setup.count_instructions = true;
  PcOutcome outcome;
  for ([[maybe_unused]] auto _ : state) outcome = tavlen::dos_test::RunOnPc(image, setup);
  if (!outcome.failures.empty() || outcome.status != 0) {
    state.SkipWithError("the run was not clean");
    return;
  }
  state.counters["instructions"] = static_cast<double>(outcome.instructions);
  state.counters["stack"] = outcome.stack_used;
  state.counters["bytes"] = static_cast<double>(image.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> images = {{"tavlen.com", TAVLEN_DOS_COM}};
  if (const char* before = std::getenv("TAVLEN_BENCH_DOS_BEFORE"); before != nullptr && *before)
    images.emplace_back("before", before);
  for (const auto& [name, path] : images) {
    for (const std::int32_t n : {25, -2147483645}) {
      benchmark::RegisterBenchmark(
          ("DosRun/" + name + "/" + std::to_string(n)).c_str(),
          [path = path, n](benchmark::State& state) { CountRun(state, path, n); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
