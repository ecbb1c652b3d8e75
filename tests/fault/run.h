// SPDX-License-Identifier: MIT
// One run of the whole program in-process, in the current folder, under a
// set of rules, with what it did to the files, the console and the handlers;
// shared by the sweep, the shared cases and each platform's own cases.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "solver/run.h"
#include "tests/expected.h"
#include "tests/fault/injector.h"
#include "tests/kit.h"

namespace tavlen::fault {

// ---------------------------------------------------------------------------
// The fixture files.

inline constexpr std::int32_t kN = 1234;

// Four reads of a 128-byte buffer: blanks (line ends among them) fill most of
// the first, the number runs across the first boundary, and the line goes on
// to the end of the file with no CR, so the last read finds the end.
std::string InputText();

// What a clean run of the fixture writes to tavlen.out: the tally for kN.
std::string TallyLine();

// The older tavlen.out every fixture starts with.
using tests::kSentinel;

struct Stamp {
  bool exists = false;
  std::string content;
  std::filesystem::file_time_type mtime{};
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const char* path);

// ---------------------------------------------------------------------------
// The run.

struct RunResult {
  int status = -1;
  bool fired = false;
  std::vector<Event> events;
  std::string console;
  std::shared_ptr<HandlerSnapshot> handlers;
  Stamp input_before, input_after, output_before, output_after;

  int CountOf(Syscall call) const;
  // The opens of the input that gave a handle.
  int InputsOpened() const;
};

// The run in the current folder as it is, made by the platform's
// RunProgramUnder (tests/kit.h), with the files before and after.
RunResult RunWith(std::vector<Rule> rules);

// Fresh fixture files, then the run.
RunResult RunOnFixture(std::vector<Rule> rules);

// A clean run's outcome: status 0, no report, the tally in tavlen.out.
void ExpectClean(const RunResult& run);

// The calls in their order, one a line, with what was injected.
std::string Describe(const std::vector<Event>& events);

// The calls alone, in their order.
std::vector<Syscall> CallsOf(const std::vector<Event>& events);

// The number a report line names; -1 when the line has none.
int NumberIn(std::string_view report);

}  // namespace tavlen::fault
