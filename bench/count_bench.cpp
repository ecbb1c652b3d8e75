// SPDX-License-Identifier: MIT
// CountFor beside the two readable forms it stands for, at the same N, and
// over a spread of random N beside the shortest closed form of the count,
// floor((N*N + 280) / 560) and a correction by N mod 280.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "solver/count_reference.h"
#include "solver/solver.h"

namespace {

using Count = std::int32_t (*)(std::int32_t);

void Time(benchmark::State& state, Count count) {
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

// 4096 random N >= 0, the same for every count timed over them: more than
// a branch predictor learns, few enough to stay in the first-level cache.
const std::vector<std::int32_t>& RandomN() {
  static const std::vector<std::int32_t> sample = [] {
    std::mt19937 generator(20270103);
    std::vector<std::int32_t> n(4096);
    for (std::int32_t& value : n)
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(generator()) >> 1);
    return n;
  }();
  return sample;
}

// For N >= 0 the count is floor((N*N + 280) / 560) plus a correction of -1,
// 0 or 1 that depends on N mod 280 alone, worked out from the per-k count
// of the residue itself before the form is timed.
std::int8_t correction[280];

std::int32_t ByFloorAndCorrection(std::int32_t n) {
  const auto wide = static_cast<std::uint64_t>(n);
  const auto e = static_cast<std::uint64_t>(correction[n % 280]);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>((wide * wide + 280) / 560 + e));
}

void TimeOverRandomN(benchmark::State& state, Count count) {
  const std::vector<std::int32_t>& sample = RandomN();
  for (const std::int32_t n : sample) {
    if (count(n) != tavlen::CountFor(n)) {
      state.SkipWithError("the count differs from CountFor");
      return;
    }
  }
  // Called through a pointer the optimiser cannot see through, as CountFor,
  // in another file, is anyway.
  benchmark::DoNotOptimize(count);
  std::size_t i = 0;
  for ([[maybe_unused]] auto _ : state) {
    std::int32_t tally = count(sample[i++ % sample.size()]);
    benchmark::DoNotOptimize(tally);
  }
}

void BM_CountForRandomN(benchmark::State& state) {
  TimeOverRandomN(state, tavlen::CountFor);
}
void BM_FloorAndCorrectionRandomN(benchmark::State& state) {
  for (std::int32_t r = 0; r < 280; ++r)
    correction[r] = static_cast<std::int8_t>(tavlen::CountPerK(r) - (r * r + 280) / 560);
  TimeOverRandomN(state, ByFloorAndCorrection);
}

BENCHMARK(BM_CountForRandomN);
BENCHMARK(BM_FloorAndCorrectionRandomN);

}  // namespace

BENCHMARK_MAIN();
