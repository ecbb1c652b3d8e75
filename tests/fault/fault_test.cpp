// SPDX-License-Identifier: MIT
// The whole program run in-process with chosen system calls failing: every
// call position, every error number of the table, one failure alone or every
// call from there on failing. Each run is judged against what the failed call
// was for, worked out here from the recorded calls, not from the program,
// and every read and write is held to the bytes it asks for.
// The same sweep and the same cases run on every platform, on that
// platform's seam and with that platform's tables (tests/<platform>/oracle.cpp);
// each platform's own cases are in tests/<platform>/cases.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "solver/run.h"
#include "tests/fault/injector.h"
#include "tests/fault/oracle.h"
#include "tests/fault/run.h"
#include "tests/kit.h"
#include "tests/scratch.h"

namespace tavlen::fault {
namespace {

using tests::ScratchFolder;

// ---------------------------------------------------------------------------
// What the run should have done, from the oracle's rows.

// The statements of the run in their order; each ends at its own check.
enum class Step : std::uint8_t {
  kNone,  // the console and signal dispositions belong to no statement
  kOpenInput,
  kReadInput,
  kCloseInput,
  kCreateOutput,
  kWriteOutput,
  kCloseOutput,
};

Location CheckOf(Step step) {
  switch (step) {
    case Step::kOpenInput:
      return at::kOpenInput;
    case Step::kReadInput:
      return at::kReadInput;
    case Step::kCloseInput:
      return at::kCloseInput;
    case Step::kCreateOutput:
      return at::kCreateOutput;
    case Step::kWriteOutput:
      return at::kWriteOutput;
    case Step::kCloseOutput:
    case Step::kNone:
      break;
  }
  return at::kCloseOutput;
}

// The input's open, and a platform's own look at what it opened: both are
// judged as the open.
bool OpensInput(Syscall call) {
  return call == Syscall::kOpenInput || (FileCalls(FileRole::kChecksInput) & Mask(call)) != 0;
}

// A platform's own look at the current folder, a part of the input's open.
bool LooksAtFolder(Syscall call) {
  return (FileCalls(FileRole::kLooksAtFolder) & Mask(call)) != 0;
}

// The step a recorded call belongs to. The fixture input is never empty, so
// the regular close of the input comes after a read; a close before any read
// is the open giving back what it found to be no file. The tally line is far
// shorter than the 128-byte buffer, so the output is written only when the
// file is closed.
Step StepOf(const std::vector<Event>& events, std::size_t i) {
  const Syscall call = events[i].call;
  if (OpensInput(call) || LooksAtFolder(call)) return Step::kOpenInput;
  switch (call) {
    case Syscall::kReadInput:
      return Step::kReadInput;
    case Syscall::kCloseInput:
      for (std::size_t j = 0; j < i; ++j)
        if (events[j].call == Syscall::kReadInput) return Step::kCloseInput;
      return Step::kOpenInput;
    case Syscall::kCreateOutput:
      return Step::kCreateOutput;
    case Syscall::kWriteOutput:
    case Syscall::kCloseOutput:
      return Step::kCloseOutput;
    default:
      return Step::kNone;
  }
}

// The row's column for a call; nothing for a call the oracle has no column
// for.
std::optional<ErrorNumber> ColumnOf(const OracleRow& row, Syscall call) {
  if (OpensInput(call)) return row.open;
  switch (call) {
    case Syscall::kCreateOutput:
      return row.create;
    case Syscall::kReadInput:
      return row.read;
    case Syscall::kWriteOutput:
      return row.write;
    case Syscall::kCloseInput:
      return row.close_input;
    case Syscall::kCloseOutput:
      return row.close_output;
    default:
      return std::nullopt;
  }
}

// The oracle's number for a call failing with fault; the last row stands for
// every code the table does not name.
ErrorNumber NumberFor(Syscall call, const Fault& fault) {
  const OracleRow* row = RowFor(fault);
  if (row == nullptr) row = &OracleRows().back();
  const std::optional<ErrorNumber> number = ColumnOf(*row, call);
  if (!number) ADD_FAILURE() << SyscallName(call) << " has no column in the oracle";
  return number.value_or(error::kNone);
}

bool IsRetried(Syscall call) {
  return call == Syscall::kOpenInput || call == Syscall::kCreateOutput ||
         call == Syscall::kReadInput || call == Syscall::kWriteOutput || call == Syscall::kConsole;
}

bool IsFileCall(Syscall call) {
  return (FileCalls() & Mask(call)) != 0;
}

// An interrupted transfer, which the platform tries again.
bool IsRetriedFailure(const Event& e) {
  const int interrupted = InterruptedCode().code;
  return interrupted != 0 && !e.injected.device && e.injected.error == interrupted &&
         IsRetried(e.call);
}

struct Expected {
  ErrorNumber number;
  Step step;
  std::size_t first_failed;  // index into the events
};

// The first failed call decides the step. Its number is the oracle's, with
// two refinements the table states: the open of the input is a missing path
// once the current folder is gone, and a close that fails after a failed
// write-out has the last word.
std::optional<Expected> Expect(const std::vector<Event>& events) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (!e.Failed() || !IsFileCall(e.call)) continue;
    if (IsRetriedFailure(e)) continue;
    auto later_failure = [&](CallMask calls) -> const Event* {
      for (std::size_t j = i + 1; j < events.size(); ++j)
        if ((calls & Mask(events[j].call)) != 0 && events[j].Failed()) return &events[j];
      return nullptr;
    };
    const Step step = StepOf(events, i);
    if (OpensInput(e.call)) {
      const Event* folder = later_failure(FileCalls(FileRole::kLooksAtFolder));
      const ErrorNumber gone = OpenNumberWithFolderGone(e.injected.error);
      if (folder != nullptr && gone != error::kNone &&
          OpenNumberWithFolderGone(folder->injected.error) != error::kNone)
        return Expected{gone, step, i};
      return Expected{NumberFor(e.call, e.injected), step, i};
    }
    switch (e.call) {
      case Syscall::kWriteOutput: {
        if (const Event* close = later_failure(Mask(Syscall::kCloseOutput)))
          return Expected{NumberFor(Syscall::kCloseOutput, close->injected), step, i};
        return Expected{
            e.injected.short_write ? numbers::kShortWrite : NumberFor(e.call, e.injected), step, i};
      }
      case Syscall::kReadInput:
      case Syscall::kCloseInput:
      case Syscall::kCreateOutput:
      case Syscall::kCloseOutput:
        return Expected{NumberFor(e.call, e.injected), step, i};
      default:
        ADD_FAILURE() << SyscallName(e.call) << " failed before any open failed";
        return Expected{error::kNone, Step::kNone, i};
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The checks every run must pass, whichever call failed.

// Only calls the run is meant to make, and an interrupted transfer is tried
// again at once, before anything else.
void CheckCallsAreTheRunsOwn(const std::vector<Event>& events) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Stray calls include any write to the input and any open of it that
    // could write.
    EXPECT_NE(events[i].call, Syscall::kStray) << "call " << i;
    if (IsRetriedFailure(events[i])) {
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1].call, events[i].call) << "call " << i << " was not retried";
    }
  }
}

// One report line with the expected number at the expected check, and the
// same number as the exit status; nothing at all after a clean run. A
// failure never ends with 0, which is success, nor with 255, which is
// Ctrl-C.
void CheckReportAndStatus(const RunResult& run, const std::optional<Expected>& expected) {
  EXPECT_EQ(run.status, expected ? expected->number : 0);
  EXPECT_EQ(run.console, expected ? Report(expected->number, CheckOf(expected->step)) : "");
  if (expected) {
    EXPECT_EQ(NumberIn(run.console), run.status) << "the report and the exit status differ";
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 255);
  }
}

// The folder is looked at only to tell a missing file from a missing path.
void CheckFolderLook(const RunResult& run, const std::optional<Expected>& expected) {
  const Event* first = expected ? &run.events[expected->first_failed] : nullptr;
  const bool lost_input = first != nullptr && OpensInput(first->call) &&
                          OpenNumberWithFolderGone(first->injected.error) != error::kNone;
  const auto looks = std::count_if(run.events.begin(), run.events.end(),
                                   [](const Event& e) { return LooksAtFolder(e.call); });
  EXPECT_EQ(looks, lost_input ? 1 : 0);
}

// Nothing of a later statement happens once a check has found a failure; in
// particular the failed handle is not closed. A failed write-out is the one
// failure whose own statement still closes the handle.
void CheckNothingAfterTheCheck(const RunResult& run, const std::optional<Expected>& expected) {
  const Step last_step = expected ? expected->step : Step::kCloseOutput;
  for (std::size_t i = 0; i < run.events.size(); ++i)
    EXPECT_LE(StepOf(run.events, i), last_step)
        << SyscallName(run.events[i].call) << " after the check";
  if (expected && run.events[expected->first_failed].call == Syscall::kWriteOutput) {
    EXPECT_EQ(run.CountOf(Syscall::kWriteOutput), 1) << "a write-out is a single transfer";
    EXPECT_EQ(run.CountOf(Syscall::kCloseOutput), 1);
  }
}

// The input is never changed; the output is untouched before its create,
// holds the tally after a clean run, and at most a beginning of it otherwise.
void CheckFiles(const RunResult& run, const std::optional<Expected>& expected) {
  EXPECT_EQ(run.input_after, run.input_before) << "tavlen.in was changed";
  if (!expected) {
    EXPECT_EQ(run.output_after.content, TallyLine());
  } else if (expected->step <= Step::kCreateOutput) {
    EXPECT_EQ(run.output_after, run.output_before) << "tavlen.out touched before its create";
  } else {
    EXPECT_TRUE(TallyLine().starts_with(run.output_after.content))
        << "tavlen.out holds " << run.output_after.content;
  }
}

// The handlers are put back before the report is written: a Ctrl-C while
// the report goes out must not end the run with 255 after the failure, nor
// the report be written while the handler it replaced is not yet back.
void CheckHandlersBackBeforeTheReport(const std::vector<Event>& events) {
  std::optional<std::size_t> last_handler;
  for (std::size_t i = 0; i < events.size(); ++i)
    if ((HandlerCalls() & Mask(events[i].call)) != 0) last_handler = i;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].call != Syscall::kConsole) continue;
    EXPECT_TRUE(last_handler && *last_handler < i)
        << "call " << i << " writes the report before the handlers are back";
    return;
  }
}

// Every read asks for the text file's whole buffer of 128 bytes, however
// little of the file is left; the write-out asks for the whole line in one
// transfer, and again for all of it when an interruption made it go
// through none; each console write asks for at least a byte of what is
// still unwritten of the report, and never for more.
constexpr std::size_t kBufferSize = 128;

void CheckBytesAsked(const std::vector<Event>& events, std::size_t report_length) {
  std::size_t unwritten = report_length;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    switch (e.call) {
      case Syscall::kReadInput:
        EXPECT_EQ(e.asked, kBufferSize) << "read at call " << i;
        break;
      case Syscall::kWriteOutput:
        EXPECT_EQ(e.asked, TallyLine().size()) << "write-out at call " << i;
        break;
      case Syscall::kConsole: {
        EXPECT_GE(e.asked, 1U) << "console write at call " << i;
        EXPECT_LE(e.asked, unwritten) << "console write at call " << i;
        std::size_t moved = e.asked;
        if (e.injected.short_write)
          moved = ShortCount(e.asked);
        else if (e.Failed())
          moved = 0;
        unwritten -= std::min(moved, unwritten);
        break;
      }
      default:
        EXPECT_EQ(e.asked, 0U) << SyscallName(e.call) << " at call " << i;
    }
  }
}

void CheckRun(const RunResult& run) {
  const std::optional<Expected> expected = Expect(run.events);
  CheckCallsAreTheRunsOwn(run.events);
  CheckHandlersBackBeforeTheReport(run.events);
  CheckReportAndStatus(run, expected);
  CheckBytesAsked(run.events,
                  expected ? Report(expected->number, CheckOf(expected->step)).size() : 0);
  CheckFolderLook(run, expected);
  CheckNothingAfterTheCheck(run, expected);
  CheckFiles(run, expected);
}

// ---------------------------------------------------------------------------
// The sweep.

struct Row {
  std::string name;
  Fault fault;
  CallMask calls;  // the calls it fails
};

// Every row of the oracle, and the short write. A row fails every file
// call but those on which its code is no failure; those have cases of
// their own.
std::vector<Row> SweepRows() {
  std::vector<Row> rows;
  for (const OracleRow& row : OracleRows()) {
    CallMask calls = FileCalls();
    for (unsigned c = 0; c <= static_cast<unsigned>(Syscall::kLast); ++c) {
      const std::optional<ErrorNumber> number = ColumnOf(row, static_cast<Syscall>(c));
      if (number && *number == error::kNone) calls &= ~Mask(static_cast<Syscall>(c));
    }
    rows.push_back({row.name, {row.code, false, row.device}, calls});
  }
  rows.push_back({"ShortWrite", {0, true}, Mask(Syscall::kWriteOutput)});
  return rows;
}
// Retried calls that keep being interrupted are retried for ever, as they
// should be, so an interruption fails one call at a time only; none where
// the platform has no interrupted calls.
std::vector<Row> InterruptedRows() {
  const NamedCode interrupted = InterruptedCode();
  if (interrupted.code == 0) return {};
  return {{interrupted.name, {interrupted.code}, FileCalls()}};
}

enum class Mode { kAlone, kFromThereOn };

// Readable names in test listings and failure messages.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}
void PrintTo(Mode mode, std::ostream* out) {
  *out << (mode == Mode::kAlone ? "that call alone" : "every call from there on");
}

int total_runs = 0;

class FaultSweep : public ::testing::TestWithParam<std::tuple<Row, Mode>> {};

// Signal dispositions are left out of the positions: a failed install has
// its own cases in each platform's file, and a failing restore cannot be
// made right by anyone.
TEST_P(FaultSweep, EveryCallPositionFailsAtItsOwnCheck) {
  const auto& [row, mode] = GetParam();
  const CallMask calls = row.calls;
  ScratchFolder folder;
  int passed = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 100) << "the run never got past the failing calls";
    const RunResult run =
        RunOnFixture({{calls, n, mode == Mode::kAlone ? n : kForever, row.fault}});
    SCOPED_TRACE("failing from call " + std::to_string(n) + ":\n" + Describe(run.events));
    CheckRun(run);
    if (HasFailure()) return;
    // Past the last call there is nothing left to fail: that run was a
    // clean one, checked as such above, and the sweep is complete.
    if (!run.fired) break;
    ++passed;
  }
  // No failure at all would mean the rule never matched a call.
  EXPECT_GT(passed, 0);
  RecordProperty("fault_runs", passed);
  total_runs += passed;
}

std::string SweepName(const ::testing::TestParamInfo<FaultSweep::ParamType>& info) {
  const auto& [row, mode] = info.param;
  return row.name + (mode == Mode::kAlone ? "_Alone" : "_FromThereOn");
}

INSTANTIATE_TEST_SUITE_P(Errors, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(SweepRows()),
                                            ::testing::Values(Mode::kAlone, Mode::kFromThereOn)),
                         SweepName);
INSTANTIATE_TEST_SUITE_P(Interrupted, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(InterruptedRows()),
                                            ::testing::Values(Mode::kAlone)),
                         SweepName);

class SweepTotal : public ::testing::Environment {
 public:
  void TearDown() override {
    if (total_runs > 0) std::cout << "fault runs passed: " << total_runs << "\n";
  }
};
[[maybe_unused]] const auto* const kSweepTotal =
    ::testing::AddGlobalTestEnvironment(new SweepTotal);

// ---------------------------------------------------------------------------
// Cases the sweep reaches only by chance or not at all, each platform with
// its own codes, so its own rows.

TEST(FaultCases, CleanRunMakesOneCallPerStep) {
  ScratchFolder folder;
  const RunResult run = RunOnFixture({});
  ExpectClean(run);
  const std::span<const Syscall> expected = CleanRunCalls();
  EXPECT_EQ(CallsOf(run.events), std::vector<Syscall>(expected.begin(), expected.end()))
      << Describe(run.events);
  CheckBytesAsked(run.events, 0);
}

TEST(FaultCases, HandWorkedNumbers) {
  ScratchFolder folder;
  for (const HandWorkedCase& c : HandWorkedCases()) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunOnFixture(c.rules);
    EXPECT_EQ(run.status, c.error);
    EXPECT_EQ(run.console, Report(static_cast<ErrorNumber>(c.error), c.where));
    EXPECT_EQ(run.input_after, run.input_before);
    EXPECT_EQ(run.CountOf(Syscall::kStray), 0);
    CheckHandlersBackBeforeTheReport(run.events);
    if (c.where.offset < at::kCreateOutput.offset) {
      EXPECT_EQ(run.output_after, run.output_before);
    }
  }
}

TEST(FaultCases, CloseAfterFailedWriteOutHasTheLastWord) {
  ScratchFolder folder;
  for (const CloseCase& c : CloseAfterWriteCases()) {
    std::vector<Rule> rules = {{Mask(Syscall::kWriteOutput), 1, 1, c.write}};
    if (c.close_error != 0) rules.push_back({Mask(Syscall::kCloseOutput), 1, 1, {c.close_error}});
    const RunResult run = RunOnFixture(rules);
    SCOPED_TRACE(c.number);
    EXPECT_EQ(run.console, Report(c.number, at::kCloseOutput));
    EXPECT_EQ(run.status, c.number);
    EXPECT_EQ(run.CountOf(Syscall::kWriteOutput), 1);
    EXPECT_EQ(run.CountOf(Syscall::kCloseOutput), 1);
  }
}

// The line ends at its CR, here the last byte of the first read: the run
// reads no further, so no failure of a read after that one can stop it.
TEST(FaultCases, NothingIsReadPastTheLinesCr) {
  ScratchFolder folder;
  for (const OracleRow& row : OracleRows()) {
    if (row.read == error::kNone) continue;
    SCOPED_TRACE(row.name);
    tests::WriteFile(kInputFile, std::string(123, ' ') + std::to_string(kN) + "\r\n and more");
    const RunResult run =
        RunWith({{Mask(Syscall::kReadInput), 2, kForever, {row.code, false, row.device}}});
    ExpectClean(run);
    EXPECT_FALSE(run.fired) << Describe(run.events);
    EXPECT_EQ(run.CountOf(Syscall::kReadInput), 1);
  }
}

}  // namespace
}  // namespace tavlen::fault
