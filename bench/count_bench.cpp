// SPDX-License-Identifier: MIT
// CountFor beside the two readable forms it stands for, at the same N.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "solver/count_reference.h"
#include "solver/solver.h"

namespace {

void Time(benchmark::State& state, std::int32_t (*count)(std::int32_t)) {
  const auto N = static_cast<std::int32_t>(state.range(0));
  std::int32_t tally = 0;
  for ([[maybe_unused]] auto _ : state) {
    // Hidden from the optimiser so the count is redone every iteration.
    std::int32_t n = N;
    benchmark::DoNotOptimize(n);
    tally = count(n);
    benchmark::DoNotOptimize(tally);
  }
  state.counters["tally"] = tally;
}

void BM_CountFor(benchmark::State& state) {
  Time(state, tavlen::CountFor);
}
void BM_CountPerK(benchmark::State& state) {
  Time(state, tavlen::CountPerK);
}
void BM_CountByWalk(benchmark::State& state) {
  Time(state, tavlen::CountByWalk);
}

// The largest N, and the one whose outer walk is longest.
BENCHMARK(BM_CountFor)->Arg(1000)->Arg(1000000)->Arg(2147483647)->Arg(-2147483645);
BENCHMARK(BM_CountPerK)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(2147483647)
    ->Arg(-2147483645)
    ->Unit(benchmark::kMicrosecond);
// The walk's time grows with the tally; beyond a million it takes minutes.
BENCHMARK(BM_CountByWalk)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
