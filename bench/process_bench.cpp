// SPDX-License-Identifier: MIT
// The cpu time of whole runs of tavlen beside runs of the floor program on
// the same tavlen.in. The two are started in turn, so a drift in the
// machine's speed touches both alike, and each child's user + system time
// is the kernel's own account of it, taken from wait4.
//
// Either program can be replaced through the environment, to compare builds
// (link options, compilers) without rebuilding this one:
//   TAVLEN_BENCH_PROGRAM=/path/to/tavlen TAVLEN_BENCH_FLOOR=/path/to/floor
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "solver/solver.h"
#include "tests/scratch.h"

namespace {

const char* ProgramPath(const char* variable, const char* built) {
  const char* chosen = std::getenv(variable);
  return chosen != nullptr && *chosen != '\0' ? chosen : built;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs the program in the current folder with no arguments. Returns its cpu
// seconds, or a negative value when it could not start or did not exit 0.
double CpuOfOneRun(const char* path) {
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void BM_WholeProcess(benchmark::State& state) {
  const auto N = static_cast<std::int32_t>(state.range(0));
  const char* const tavlen = ProgramPath("TAVLEN_BENCH_PROGRAM", TAVLEN_BENCH_PROGRAM);
  const char* const floor = ProgramPath("TAVLEN_BENCH_FLOOR", TAVLEN_BENCH_FLOOR);
  // The children are started in the current folder, so a fresh one is made
  // current for the whole benchmark.
  std::optional<tavlen::tests::ScratchFolder> scratch;
  try {
    scratch.emplace();
    tavlen::tests::WriteFile("tavlen.in", std::to_string(N) + "\r\n");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // Only runs that really did the work are worth timing.
  bool counted = false;
  try {
    counted = CpuOfOneRun(tavlen) >= 0 &&
              tavlen::tests::ReadFile("tavlen.out") == std::to_string(tavlen::CountFor(N)) + "\r\n";
  } catch (const std::exception&) {
    // No tavlen.out at all: as wrong as a wrong count.
  }
  if (!counted) {
    state.SkipWithError("tavlen failed or wrote a wrong count");
    return;
  }
  double tavlen_total = 0;
  double floor_total = 0;
  std::vector<double> ratios;
  for ([[maybe_unused]] auto _ : state) {
    const double floor_cpu = CpuOfOneRun(floor);
    const double tavlen_cpu = CpuOfOneRun(tavlen);
    if (floor_cpu < 0 || tavlen_cpu < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    floor_total += floor_cpu;
    tavlen_total += tavlen_cpu;
    // A run can be too short for the kernel to charge it anything.
    if (floor_cpu > 0) ratios.push_back(tavlen_cpu / floor_cpu);
  }
  using benchmark::Counter;
  state.counters["tavlen_cpu_us"] = Counter(tavlen_total * 1e6, Counter::kAvgIterations);
  state.counters["floor_cpu_us"] = Counter(floor_total * 1e6, Counter::kAvgIterations);
  state.counters["ratio"] = floor_total > 0 ? tavlen_total / floor_total : 0;
  state.counters["median_pair_ratio"] = Median(ratios);
}

// The wall clock decides how many pairs to run: this process's own cpu time
// hardly moves while its children work.
BENCHMARK(BM_WholeProcess)
    ->Arg(25)
    ->Arg(1000000)
    ->Arg(2147483647)
    ->Arg(-2147483645)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
