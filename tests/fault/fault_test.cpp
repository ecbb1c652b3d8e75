// SPDX-License-Identifier: MIT
// The whole program run in-process with chosen system calls failing: every
// call position, every error number of the table, one failure alone or every
// call from there on failing. Each run is judged against what the failed call
// was for, worked out here from the recorded calls, not from the program.
// The same sweep runs on every platform, on that platform's seam and with
// that platform's table; the cases after it are each platform's own.
#if defined(_WIN32)
#include "platform/platform.h"
#include "platform/win32/syscalls.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "solver/run.h"
#include "solver/solver.h"
#include "tests/fault/injector.h"
#include "tests/fault/oracle.h"
#include "tests/scratch.h"

namespace tavlen::fault {
namespace {

using tests::ReadFile;
using tests::ScratchFolder;
using tests::WriteFile;

// ---------------------------------------------------------------------------
// The fixture files.

constexpr std::int32_t kN = 1234;

// Four reads of a 128-byte buffer: blanks (line ends among them) fill most of
// the first, the number runs across the first boundary, and the line goes on
// to the end of the file with no CR, so the last read finds the end.
std::string InputText() {
  std::string text;
  while (text.size() < 100) text += " \t\n\r";
  text.resize(100);
  text += "+" + std::string(40, '0') + std::to_string(kN);
  text += " and the rest of the line";
  text.resize(300, 'x');
  return text;
}

std::string TallyLine() {
  return std::to_string(CountFor(kN)) + "\r\n";
}

constexpr char kSentinel[] = "an older tavlen.out\r\n";

// An mtime long past, so that any write would move it.
void Backdate(const char* path) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
}

struct Stamp {
  bool exists = false;
  std::string content;
  std::filesystem::file_time_type mtime{};
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const char* path) {
  Stamp s;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return s;
  s.exists = true;
  s.content = ReadFile(path);
  s.mtime = std::filesystem::last_write_time(path);
  return s;
}

#if !defined(_WIN32)
using Handler = void (*)(int);

Handler HandlerOf(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}
#endif

// An interrupted call that the platform tries again; Windows has none.
#if defined(_WIN32)
constexpr int kInterruptedCode = 0;
#else
constexpr int kInterruptedCode = EINTR;
#endif

// ---------------------------------------------------------------------------
// One run of the program under a set of rules, in the current folder.

struct RunResult {
  int status = -1;
  bool fired = false;
  std::vector<Event> events;
  std::string console;
#if defined(_WIN32)
  bool handler_left = false;  // the control handler still registered after the run
#else
  Handler interrupt_before = nullptr;
  Handler interrupt_after = nullptr;
#endif
  Stamp input_before, input_after, output_before, output_after;

  int CountOf(Call call) const {
    int n = 0;
    for (const Event& e : events) n += e.call == call ? 1 : 0;
    return n;
  }
};

RunResult RunWith(std::vector<Rule> rules) {
  RunResult run;
  run.input_before = StampOf(kInputName);
  run.output_before = StampOf(kOutputName);
#if defined(_WIN32)
  {
    Injector injector(std::move(rules));
    run.status = RunProgram();
    run.fired = injector.Fired();
    run.events = injector.events();
    run.console = injector.console();
    // Taken out if it was left, so the next run starts without it.
    run.handler_left = injector.TakeBackHandler();
  }
  EXPECT_FALSE(run.handler_left) << "console control handler left registered";
#else
  run.interrupt_before = HandlerOf(SIGINT);
  {
    Injector injector(std::move(rules));
    run.status = RunProgram();
    run.fired = injector.Fired();
    run.events = injector.events();
    run.console = injector.console();
  }
  run.interrupt_after = HandlerOf(SIGINT);
  // Checked for every run, and put right after one that got it wrong, so a
  // handler left behind cannot pass for the one the next run found.
  EXPECT_EQ(run.interrupt_after, run.interrupt_before) << "SIGINT disposition not restored";
  if (run.interrupt_after != run.interrupt_before) {
    struct sigaction put_back {};
    put_back.sa_handler = run.interrupt_before;
    ::sigaction(SIGINT, &put_back, nullptr);
  }
#endif
  run.input_after = StampOf(kInputName);
  run.output_after = StampOf(kOutputName);
  return run;
}

// Fresh fixture files, then the run.
RunResult RunOnFixture(std::vector<Rule> rules) {
  WriteFile(kInputName, InputText());
  Backdate(kInputName);
  WriteFile(kOutputName, kSentinel);
  Backdate(kOutputName);
  return RunWith(std::move(rules));
}

const OracleRow* RowFor(int code) {
  for (const OracleRow& row : OracleRows())
    if (row.code == code) return &row;
  return nullptr;
}

// The oracle's name for a code, or the code itself.
std::string CodeName(int code) {
  if (code == kInterruptedCode) return "EINTR";
  const OracleRow* row = RowFor(code);
  return row != nullptr ? row->name : std::to_string(code);
}

std::string Describe(const std::vector<Event>& events) {
  std::ostringstream out;
  for (const Event& e : events) {
    out << "  " << CallName(e.call) << " fd " << e.fd;
    if (e.injected.short_write) out << " SHORT";
    if (e.injected.error != 0) out << " FAILED " << CodeName(e.injected.error);
    out << "\n";
  }
  return out.str();
}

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
      return check::kOpenInput;
    case Step::kReadInput:
      return check::kReadInput;
    case Step::kCloseInput:
      return check::kCloseInput;
    case Step::kCreateOutput:
      return check::kCreateOutput;
    case Step::kWriteOutput:
      return check::kWriteOutput;
    case Step::kCloseOutput:
    case Step::kNone:
      break;
  }
  return check::kCloseOutput;
}

// The step a recorded call belongs to. The fixture input is never empty, so
// the regular close of the input comes after a read; a close before any read
// is the open giving back what it found to be no file. The tally line is far
// shorter than the 128-byte buffer, so the output is written only when the
// file is closed.
Step StepOf(const std::vector<Event>& events, std::size_t i) {
  switch (events[i].call) {
    case Call::kOpenInput:
    case Call::kFstatInput:
    case Call::kStatFolder:
      return Step::kOpenInput;
    case Call::kReadInput:
      return Step::kReadInput;
    case Call::kCloseInput:
      for (std::size_t j = 0; j < i; ++j)
        if (events[j].call == Call::kReadInput) return Step::kCloseInput;
      return Step::kOpenInput;
    case Call::kCreateOutput:
      return Step::kCreateOutput;
    case Call::kWriteOutput:
    case Call::kCloseOutput:
      return Step::kCloseOutput;
    default:
      return Step::kNone;
  }
}

// The row's column for a call; nothing for a call the oracle has no column
// for.
std::optional<ErrorNumber> ColumnOf(const OracleRow& row, Call call) {
  switch (call) {
    case Call::kOpenInput:
    case Call::kFstatInput:
      return row.open;
    case Call::kCreateOutput:
      return row.create;
    case Call::kReadInput:
      return row.read;
    case Call::kWriteOutput:
      return row.write;
    case Call::kCloseInput:
      return row.close_input;
    case Call::kCloseOutput:
      return row.close_output;
    default:
      return std::nullopt;
  }
}

// The oracle's number for a call failing with code; the last row stands for
// every code the table does not name.
ErrorNumber NumberFor(Call call, int code) {
  const OracleRow* row = RowFor(code);
  if (row == nullptr) row = &OracleRows().back();
  const std::optional<ErrorNumber> number = ColumnOf(*row, call);
  if (!number) ADD_FAILURE() << CallName(call) << " has no column in the oracle";
  return number.value_or(error::kNone);
}

bool IsRetried(Call call) {
  return call == Call::kOpenInput || call == Call::kCreateOutput || call == Call::kReadInput ||
         call == Call::kWriteOutput || call == Call::kConsole;
}

bool IsFileCall(Call call) {
  return (kFileCalls & Mask(call)) != 0;
}

bool IsRetriedFailure(const Event& e) {
  return kInterruptedCode != 0 && e.injected.error == kInterruptedCode && IsRetried(e.call);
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
    auto later_failure = [&](Call call) -> const Event* {
      for (std::size_t j = i + 1; j < events.size(); ++j)
        if (events[j].call == call && events[j].Failed()) return &events[j];
      return nullptr;
    };
    const Step step = StepOf(events, i);
    switch (e.call) {
      case Call::kOpenInput:
      case Call::kFstatInput: {
        const Event* folder = later_failure(Call::kStatFolder);
        const ErrorNumber gone = OpenNumberWithFolderGone(e.injected.error);
        if (folder != nullptr && gone != error::kNone &&
            OpenNumberWithFolderGone(folder->injected.error) != error::kNone)
          return Expected{gone, step, i};
        return Expected{NumberFor(e.call, e.injected.error), step, i};
      }
      case Call::kWriteOutput: {
        if (const Event* close = later_failure(Call::kCloseOutput))
          return Expected{NumberFor(Call::kCloseOutput, close->injected.error), step, i};
        return Expected{
            e.injected.short_write ? error::kDiskFull : NumberFor(e.call, e.injected.error), step,
            i};
      }
      case Call::kReadInput:
      case Call::kCloseInput:
      case Call::kCreateOutput:
      case Call::kCloseOutput:
        return Expected{NumberFor(e.call, e.injected.error), step, i};
      default:
        ADD_FAILURE() << CallName(e.call) << " failed before any open failed";
        return Expected{error::kNone, Step::kNone, i};
    }
  }
  return std::nullopt;
}

std::string ReportFor(ErrorNumber number, Location where) {
  char line[64];
  const int length =
      std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\r\n", unsigned{number},
                    unsigned{where.segment}, unsigned{where.offset});
  return {line, length > 0 ? static_cast<std::size_t>(length) : 0};
}

// The number a report line names; -1 when the line has none.
int NumberIn(std::string_view report) {
  constexpr std::string_view kLead = "Runtime error ";
  if (!report.starts_with(kLead)) return -1;
  report.remove_prefix(kLead.size());
  int number = -1;
  const auto [end, error] = std::from_chars(report.data(), report.data() + report.size(), number);
  return error == std::errc{} && end != report.data() ? number : -1;
}

// ---------------------------------------------------------------------------
// The checks every run must pass, whichever call failed.

// Only calls the run is meant to make, and an interrupted transfer is tried
// again at once, before anything else.
void CheckCallsAreTheRunsOwn(const std::vector<Event>& events) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Stray calls include any write to the input and any open of it that
    // could write.
    EXPECT_NE(events[i].call, Call::kStray) << "call " << i;
    if (IsRetriedFailure(events[i])) {
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1].call, events[i].call) << "call " << i << " was not retried";
    }
  }
}

// One report line with the expected number at the expected check, and the
// same number as the exit status; nothing at all after a clean run.
void CheckReportAndStatus(const RunResult& run, const std::optional<Expected>& expected) {
  EXPECT_EQ(run.status, expected ? expected->number : 0);
  EXPECT_EQ(run.console, expected ? ReportFor(expected->number, CheckOf(expected->step)) : "");
  if (expected) {
    EXPECT_EQ(NumberIn(run.console), run.status) << "the report and the exit status differ";
  }
}

// The folder is looked at only to tell a missing file from a missing path.
void CheckFolderLook(const RunResult& run, const std::optional<Expected>& expected) {
  const Event* first = expected ? &run.events[expected->first_failed] : nullptr;
  const bool lost_input = first != nullptr &&
                          (first->call == Call::kOpenInput || first->call == Call::kFstatInput) &&
                          OpenNumberWithFolderGone(first->injected.error) != error::kNone;
  EXPECT_EQ(run.CountOf(Call::kStatFolder), lost_input ? 1 : 0);
}

// Nothing of a later statement happens once a check has found a failure; in
// particular the failed handle is not closed. A failed write-out is the one
// failure whose own statement still closes the handle.
void CheckNothingAfterTheCheck(const RunResult& run, const std::optional<Expected>& expected) {
  const Step last_step = expected ? expected->step : Step::kCloseOutput;
  for (std::size_t i = 0; i < run.events.size(); ++i)
    EXPECT_LE(StepOf(run.events, i), last_step)
        << CallName(run.events[i].call) << " after the check";
  if (expected && run.events[expected->first_failed].call == Call::kWriteOutput) {
    EXPECT_EQ(run.CountOf(Call::kWriteOutput), 1) << "a write-out is a single transfer";
    EXPECT_EQ(run.CountOf(Call::kCloseOutput), 1);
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

void CheckRun(const RunResult& run) {
  const std::optional<Expected> expected = Expect(run.events);
  CheckCallsAreTheRunsOwn(run.events);
  CheckReportAndStatus(run, expected);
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
    CallMask calls = kFileCalls;
    for (unsigned c = 0; c <= static_cast<unsigned>(Call::kStray); ++c) {
      const std::optional<ErrorNumber> number = ColumnOf(row, static_cast<Call>(c));
      if (number && *number == error::kNone) calls &= ~Mask(static_cast<Call>(c));
    }
    rows.push_back({row.name, {row.code}, calls});
  }
  rows.push_back({"ShortWrite", {0, true}, Mask(Call::kWriteOutput)});
  return rows;
}
#if !defined(_WIN32)
// Retried calls that keep being interrupted are retried for ever, as they
// should be, so EINTR fails one call at a time only.
const Row kInterrupted[] = {{"EINTR", {EINTR}, kFileCalls}};
#endif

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
// its own cases below, and a failing restore cannot be made right by anyone.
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
#if !defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(Interrupted, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(kInterrupted),
                                            ::testing::Values(Mode::kAlone)),
                         SweepName);
#endif

class SweepTotal : public ::testing::Environment {
 public:
  void TearDown() override {
    if (total_runs > 0) std::cout << "fault runs passed: " << total_runs << "\n";
  }
};
[[maybe_unused]] const auto* const kSweepTotal =
    ::testing::AddGlobalTestEnvironment(new SweepTotal);

// ---------------------------------------------------------------------------
// Cases the sweep reaches only by chance or not at all.

// Hand-worked numbers for single failures, beside the sweep's own reckoning:
// one place where a wrong row of the table would show without the oracle.
// Each platform has its own codes, so its own rows.
struct HandWorkedCase {
  const char* what;
  std::vector<Rule> rules;
  int error;
  Location where;
};
std::vector<HandWorkedCase> HandWorkedCases();

// A write-out that fails and the close after it: the close has the last word.
struct CloseCase {
  Fault write;
  int close_error;  // 0: the close works
  const char* report;
};
std::vector<CloseCase> CloseAfterWriteCases();

#if !defined(_WIN32)

TEST(FaultCases, CleanRunMakesOneCallPerStep) {
  ScratchFolder folder;
  const RunResult run = RunOnFixture({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.output_after.content, TallyLine());
  // SIGINT is looked at, taken over, and at the end put back.
  const std::vector<Call> expected = {
      Call::kSigPipe,     Call::kSigFileSize, Call::kSigInterrupt, Call::kSigInterrupt,
      Call::kOpenInput,   Call::kFstatInput,  Call::kReadInput,    Call::kReadInput,
      Call::kReadInput,   Call::kReadInput,   Call::kCloseInput,   Call::kCreateOutput,
      Call::kWriteOutput, Call::kCloseOutput, Call::kSigInterrupt,
  };
  std::vector<Call> calls;
  for (const Event& e : run.events) calls.push_back(e.call);
  EXPECT_EQ(calls, expected) << Describe(run.events);
  // Kept ignored after the run, so the report cannot die of a closed pipe.
  EXPECT_EQ(HandlerOf(SIGPIPE), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGXFSZ), SIG_IGN);
}

std::vector<HandWorkedCase> HandWorkedCases() {
  auto once = [](Call call, Fault fault) { return Rule{Mask(call), 1, 1, fault}; };
  using enum Call;
  return {
      {"too many open files", {once(kOpenInput, {EMFILE})}, 4, check::kOpenInput},
      {"system file table full", {once(kOpenInput, {ENFILE})}, 4, check::kOpenInput},
      {"permission", {once(kOpenInput, {EACCES})}, 5, check::kOpenInput},
      {"not permitted", {once(kOpenInput, {EPERM})}, 5, check::kOpenInput},
      {"name too long", {once(kOpenInput, {ENAMETOOLONG})}, 3, check::kOpenInput},
      {"no memory", {once(kOpenInput, {ENOMEM})}, 8, check::kOpenInput},
      {"no such device", {once(kOpenInput, {ENODEV})}, 152, check::kOpenInput},
      {"unexpected errno on open", {once(kOpenInput, {EINVAL})}, 162, check::kOpenInput},
      {"fstat fails", {once(kFstatInput, {EBADF})}, 6, check::kOpenInput},
      {"read fault", {once(kReadInput, {EIO})}, 161, check::kReadInput},
      {"read of a bad handle", {once(kReadInput, {EBADF})}, 6, check::kReadInput},
      {"input close fault", {once(kCloseInput, {EIO})}, 160, check::kCloseInput},
      {"input close interrupted", {once(kCloseInput, {EINTR})}, 162, check::kCloseInput},
      {"disk full on create", {once(kCreateOutput, {ENOSPC})}, 5, check::kCreateOutput},
      {"quota on create", {once(kCreateOutput, {EDQUOT})}, 5, check::kCreateOutput},
      {"read-only file system", {once(kCreateOutput, {EROFS})}, 150, check::kCreateOutput},
      {"drive not ready", {once(kCreateOutput, {ENXIO})}, 152, check::kCreateOutput},
      {"busy executable", {once(kCreateOutput, {ETXTBSY})}, 5, check::kCreateOutput},
      {"write fault", {once(kWriteOutput, {EIO})}, 160, check::kCloseOutput},
      {"broken pipe", {once(kWriteOutput, {EPIPE})}, 160, check::kCloseOutput},
      {"disk full", {once(kWriteOutput, {ENOSPC})}, 101, check::kCloseOutput},
      {"quota", {once(kWriteOutput, {EDQUOT})}, 101, check::kCloseOutput},
      {"file too big", {once(kWriteOutput, {EFBIG})}, 101, check::kCloseOutput},
      {"short write", {once(kWriteOutput, {0, true})}, 101, check::kCloseOutput},
      {"output close fault", {once(kCloseOutput, {EIO})}, 160, check::kCloseOutput},
      // Network file systems may find the disk or the quota full only at the
      // close; on the input that is no disk-full.
      {"disk full at the output's close", {once(kCloseOutput, {ENOSPC})}, 101, check::kCloseOutput},
      {"quota at the output's close", {once(kCloseOutput, {EDQUOT})}, 101, check::kCloseOutput},
      {"no room at the input's close", {once(kCloseInput, {ENOSPC})}, 162, check::kCloseInput},
      {"write and close both fail, close counts",
       {once(kWriteOutput, {ENOSPC}), once(kCloseOutput, {EBADF})},
       6,
       check::kCloseOutput},
  };
}

std::vector<CloseCase> CloseAfterWriteCases() {
  return {
      {{0, true}, 0, "Runtime error 101 at 0000:0073.\r\n"},
      {{0, true}, EBADF, "Runtime error 006 at 0000:0073.\r\n"},
      {{ENOSPC}, EIO, "Runtime error 160 at 0000:0073.\r\n"},
      {{EFBIG}, 0, "Runtime error 101 at 0000:0073.\r\n"},
      {{EIO}, EINTR, "Runtime error 162 at 0000:0073.\r\n"},
  };
}

TEST(FaultCases, InterruptedTransfersAreRetried) {
  ScratchFolder folder;
  const RunResult clean = RunOnFixture({});
  for (const Call call :
       {Call::kOpenInput, Call::kReadInput, Call::kCreateOutput, Call::kWriteOutput}) {
    SCOPED_TRACE(CallName(call));
    const RunResult run = RunOnFixture({{Mask(call), 1, 3, {EINTR}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.output_after.content, TallyLine());
    EXPECT_EQ(run.CountOf(call), clean.CountOf(call) + 3);
  }
}

TEST(FaultCases, InterruptedCloseIsNotRetried) {
  struct Case {
    Call call;
    const char* report;
  };
  const Case cases[] = {
      {Call::kCloseInput, "Runtime error 162 at 0000:0032.\r\n"},
      {Call::kCloseOutput, "Runtime error 162 at 0000:0073.\r\n"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(CallName(c.call));
    const RunResult run = RunOnFixture({{Mask(c.call), 1, kForever, {EINTR}}});
    EXPECT_EQ(run.console, c.report);
    EXPECT_EQ(run.status, 162);
    EXPECT_EQ(run.CountOf(c.call), 1);
  }
}

TEST(FaultCases, FailedHandlerInstallLeavesTheRunAlone) {
  struct Case {
    Call call;
    int nth;              // which of that call's sigactions fails
    int interrupt_calls;  // sigactions for SIGINT the run makes in all
  };
  // A failed look at SIGINT still installs the handler; a failed install
  // has replaced nothing, so nothing is put back.
  const Case cases[] = {
      {Call::kSigPipe, 1, 3},
      {Call::kSigFileSize, 1, 3},
      {Call::kSigInterrupt, 1, 3},
      {Call::kSigInterrupt, 2, 2},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CallName(c.call)) + " #" + std::to_string(c.nth));
    const RunResult run = RunOnFixture({{Mask(c.call), c.nth, c.nth, {EINVAL}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.output_after.content, TallyLine());
    EXPECT_EQ(run.CountOf(Call::kSigInterrupt), c.interrupt_calls);
  }
}

// A parent that ignores SIGINT for its child keeps it ignored: the program
// looks, and leaves it.
TEST(FaultCases, AnInheritedIgnoredInterruptStaysIgnored) {
  ScratchFolder folder;
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGINT, &ignore, &before), 0);
  const RunResult run = RunOnFixture({});
  ::sigaction(SIGINT, &before, nullptr);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.CountOf(Call::kSigInterrupt), 1);
  EXPECT_EQ(run.interrupt_after, SIG_IGN);
}

TEST(FaultCases, ReportGoesOutWholeOrNotAtAll) {
  struct Case {
    Fault fault;
    const char* console;
  };
  const Case cases[] = {
      {{0, true}, "Runtime error 002 at 0000:0010.\r\n"},  // pieces, each short
      {{EINTR}, "Runtime error 002 at 0000:0010.\r\n"},
      {{EIO}, ""},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.error);
    const RunResult run =
        RunWith({{Mask(Call::kConsole), 1, c.fault.error == EINTR ? 1 : kForever, c.fault}});
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.status, 2);
  }
}

// The kernel's own answers for the states the open of the input can meet.
TEST(FaultCases, FolderStatesOnOpen) {
  struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> setup;
    const char* report;
    int folder_stats;
  };
  const Case cases[] = {
      {"missing input", [](const ScratchFolder&) {}, "Runtime error 002 at 0000:0010.\r\n", 1},
      {"current folder removed",
       [](const ScratchFolder& f) { ASSERT_EQ(::rmdir(f.path().c_str()), 0); },
       "Runtime error 003 at 0000:0010.\r\n", 1},
      {"folder as input", [](const ScratchFolder&) { ASSERT_EQ(::mkdir(kInputName, 0755), 0); },
       "Runtime error 005 at 0000:0010.\r\n", 0},
      {"folder as output",
       [](const ScratchFolder&) {
         WriteFile(kInputName, "7\r\n");
         ASSERT_EQ(::mkdir(kOutputName, 0755), 0);
       },
       "Runtime error 005 at 0000:004E.\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.setup(folder);
    const RunResult run = RunWith({});
    EXPECT_EQ(run.console, c.report) << Describe(run.events);
    EXPECT_EQ(run.CountOf(Call::kStatFolder), c.folder_stats);
    // A folder opened as the input is given back at once, and not read.
    int opened = 0;
    for (const Event& e : run.events) opened += e.call == Call::kOpenInput && e.fd >= 0 ? 1 : 0;
    EXPECT_EQ(run.CountOf(Call::kCloseInput), opened);
  }
}

#else  // Windows

TEST(FaultCases, CleanRunMakesOneCallPerStep) {
  ScratchFolder folder;
  const RunResult run = RunOnFixture({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.output_after.content, TallyLine());
  // The handler goes in first and out last; a read that finds the end of
  // the file moves no bytes.
  const std::vector<Call> expected = {
      Call::kCtrlHandler, Call::kOpenInput,   Call::kReadInput,   Call::kReadInput,
      Call::kReadInput,   Call::kReadInput,   Call::kCloseInput,  Call::kCreateOutput,
      Call::kWriteOutput, Call::kCloseOutput, Call::kCtrlHandler,
  };
  std::vector<Call> calls;
  for (const Event& e : run.events) calls.push_back(e.call);
  EXPECT_EQ(calls, expected) << Describe(run.events);
}

std::vector<HandWorkedCase> HandWorkedCases() {
  auto once = [](Call call, Fault fault) { return Rule{Mask(call), 1, 1, fault}; };
  using enum Call;
  return {
      {"file not found", {once(kOpenInput, {ERROR_FILE_NOT_FOUND})}, 2, check::kOpenInput},
      {"too many open files",
       {once(kOpenInput, {ERROR_TOO_MANY_OPEN_FILES})},
       4,
       check::kOpenInput},
      {"access denied", {once(kOpenInput, {ERROR_ACCESS_DENIED})}, 5, check::kOpenInput},
      {"out of memory", {once(kOpenInput, {ERROR_OUTOFMEMORY})}, 8, check::kOpenInput},
      {"not enough memory", {once(kOpenInput, {ERROR_NOT_ENOUGH_MEMORY})}, 8, check::kOpenInput},
      {"invalid drive", {once(kOpenInput, {ERROR_INVALID_DRIVE})}, 15, check::kOpenInput},
      {"link loop", {once(kOpenInput, {ERROR_CANT_RESOLVE_FILENAME})}, 3, check::kOpenInput},
      {"invalid name", {once(kOpenInput, {ERROR_INVALID_NAME})}, 3, check::kOpenInput},
      {"drive not ready", {once(kOpenInput, {ERROR_NOT_READY})}, 152, check::kOpenInput},
      {"unexpected code on open",
       {once(kOpenInput, {ERROR_INVALID_PARAMETER})},
       162,
       check::kOpenInput},
      {"read fault", {once(kReadInput, {ERROR_READ_FAULT})}, 161, check::kReadInput},
      {"read of a bad handle", {once(kReadInput, {ERROR_INVALID_HANDLE})}, 6, check::kReadInput},
      {"not ready on read", {once(kReadInput, {ERROR_NOT_READY})}, 152, check::kReadInput},
      {"input close of a bad handle",
       {once(kCloseInput, {ERROR_INVALID_HANDLE})},
       6,
       check::kCloseInput},
      {"disk full on create", {once(kCreateOutput, {ERROR_DISK_FULL})}, 5, check::kCreateOutput},
      {"write-protected", {once(kCreateOutput, {ERROR_WRITE_PROTECT})}, 150, check::kCreateOutput},
      {"sharing violation",
       {once(kCreateOutput, {ERROR_SHARING_VIOLATION})},
       32,
       check::kCreateOutput},
      {"name too long",
       {once(kCreateOutput, {ERROR_FILENAME_EXCED_RANGE})},
       3,
       check::kCreateOutput},
      {"write fault", {once(kWriteOutput, {ERROR_WRITE_FAULT})}, 160, check::kCloseOutput},
      {"broken pipe", {once(kWriteOutput, {ERROR_BROKEN_PIPE})}, 160, check::kCloseOutput},
      {"pipe being closed", {once(kWriteOutput, {ERROR_NO_DATA})}, 160, check::kCloseOutput},
      {"disk full", {once(kWriteOutput, {ERROR_DISK_FULL})}, 101, check::kCloseOutput},
      {"handle disk full",
       {once(kWriteOutput, {ERROR_HANDLE_DISK_FULL})},
       101,
       check::kCloseOutput},
      {"short write", {once(kWriteOutput, {0, true})}, 101, check::kCloseOutput},
      {"disk full at the output's close",
       {once(kCloseOutput, {ERROR_DISK_FULL})},
       101,
       check::kCloseOutput},
      {"no room at the input's close",
       {once(kCloseInput, {ERROR_DISK_FULL})},
       162,
       check::kCloseInput},
      {"general failure at the output's close",
       {once(kCloseOutput, {ERROR_GEN_FAILURE})},
       162,
       check::kCloseOutput},
      {"write and close both fail, close counts",
       {once(kWriteOutput, {ERROR_DISK_FULL}), once(kCloseOutput, {ERROR_INVALID_HANDLE})},
       6,
       check::kCloseOutput},
  };
}

std::vector<CloseCase> CloseAfterWriteCases() {
  return {
      {{0, true}, 0, "Runtime error 101 at 0000:0073.\r\n"},
      {{0, true}, ERROR_INVALID_HANDLE, "Runtime error 006 at 0000:0073.\r\n"},
      {{ERROR_DISK_FULL}, ERROR_WRITE_FAULT, "Runtime error 160 at 0000:0073.\r\n"},
      {{ERROR_HANDLE_DISK_FULL}, 0, "Runtime error 101 at 0000:0073.\r\n"},
      {{ERROR_WRITE_FAULT}, ERROR_INVALID_PARAMETER, "Runtime error 162 at 0000:0073.\r\n"},
  };
}

// A pipe whose writer has gone has ended: the read that says so, and every
// read after it, is the end of the file, not a failure.
TEST(FaultCases, BrokenPipeOnReadIsTheEndOfTheFile) {
  struct Case {
    int nth;  // the first read that finds the writer gone
    std::string output;
  };
  // The first read gives blanks and the sign; the number is complete only
  // after the second.
  const Case cases[] = {
      {1, std::to_string(CountFor(0)) + "\r\n"},
      {2, std::to_string(CountFor(0)) + "\r\n"},
      {3, TallyLine()},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("read " + std::to_string(c.nth));
    const RunResult run =
        RunOnFixture({{Mask(Call::kReadInput), c.nth, kForever, {ERROR_BROKEN_PIPE}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.output_after.content, c.output) << Describe(run.events);
    EXPECT_EQ(run.CountOf(Call::kStray), 0);
  }
}

TEST(FaultCases, FailedHandlerInstallLeavesTheRunAlone) {
  ScratchFolder folder;
  const RunResult run = RunOnFixture({{Mask(Call::kCtrlHandler), 1, 1, {ERROR_INVALID_PARAMETER}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.output_after.content, TallyLine());
  // Nothing was put in, so nothing is taken out.
  EXPECT_EQ(run.CountOf(Call::kCtrlHandler), 1);
}

const HANDLE kNoStandardOutput = nullptr;

HANDLE WINAPI NoStandardOutput(DWORD) {
  return kNoStandardOutput;
}

TEST(FaultCases, ReportGoesOutWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    const char* console;
  };
  const Case cases[] = {
      {"pieces, each short",
       {{Mask(Call::kConsole), 1, kForever, {0, true}}},
       "Runtime error 002 at 0000:0010.\r\n"},
      {"invalid handle", {{Mask(Call::kConsole), 1, kForever, {ERROR_INVALID_HANDLE}}}, ""},
      {"reader gone", {{Mask(Call::kConsole), 1, kForever, {ERROR_NO_DATA}}}, ""},
      // What went out stays out; the rest is dropped.
      {"a short piece, then a failure",
       {{Mask(Call::kConsole), 1, 1, {0, true}},
        {Mask(Call::kConsole), 2, kForever, {ERROR_BROKEN_PIPE}}},
       "Runtime error 002"},
      {"no handle to be had", {{Mask(Call::kStdHandle), 1, 1, {ERROR_INVALID_HANDLE}}}, ""},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunWith(c.rules);
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.status, 2);
  }
}

// Started with no standard output at all, the program has nothing to write
// its report to: it ends with the number all the same, writing nowhere.
TEST(FaultCases, NoStandardOutputLeavesTheStatusAlone) {
  ScratchFolder folder;
  Injector injector;
  platform::Sys().GetStdHandle = NoStandardOutput;
  EXPECT_EQ(RunProgram(), 2);
  EXPECT_EQ(injector.console(), "");
  for (const Event& e : injector.events()) EXPECT_NE(e.call, Call::kConsole);
}

// Windows calls the handler on a thread of its own; here the test calls it
// as Windows would. Ctrl-C and Ctrl-Break take the handler out and end the
// process with 255 before anything is reported; the events of the console
// closing and of logoff or shutdown are left to the next handler.
TEST(FaultCases, ControlHandlerEndsWith255OnCtrlCAndCtrlBreak) {
  struct Case {
    DWORD event;
    bool ends;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, true},       {CTRL_BREAK_EVENT, true},     {CTRL_CLOSE_EVENT, false},
      {CTRL_LOGOFF_EVENT, false}, {CTRL_SHUTDOWN_EVENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Injector injector;
    platform::InstallHandlers();
    EXPECT_EQ(injector.SendControlEvent(c.event), c.ends);
    EXPECT_EQ(injector.exit_status(), c.ends ? 255 : -1);
    std::vector<Call> calls;
    for (const Event& e : injector.events()) calls.push_back(e.call);
    if (c.ends) {
      // Out of the list first, so a second Ctrl-C meets the default.
      EXPECT_EQ(calls,
                (std::vector<Call>{Call::kCtrlHandler, Call::kCtrlHandler, Call::kExitProcess}));
      EXPECT_FALSE(injector.TakeBackHandler()) << "the handler did not take itself out";
    } else {
      EXPECT_EQ(calls, std::vector<Call>{Call::kCtrlHandler});
    }
    EXPECT_EQ(injector.console(), "");
    platform::RestoreHandlers();
  }
}

// The system's own answers for the folders the program can meet: Windows
// refuses to open a folder as a file, so no handle comes back to close.
TEST(FaultCases, FolderStatesOnOpen) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* report;
  };
  const Case cases[] = {
      {"missing input", [] {}, "Runtime error 002 at 0000:0010.\r\n"},
      {"folder as input", [] { std::filesystem::create_directory(kInputName); },
       "Runtime error 005 at 0000:0010.\r\n"},
      {"folder as output",
       [] {
         WriteFile(kInputName, "7\r\n");
         std::filesystem::create_directory(kOutputName);
       },
       "Runtime error 005 at 0000:004E.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.setup();
    const RunResult run = RunWith({});
    EXPECT_EQ(run.console, c.report) << Describe(run.events);
    int opened = 0;
    for (const Event& e : run.events) opened += e.call == Call::kOpenInput && e.fd >= 0 ? 1 : 0;
    EXPECT_EQ(run.CountOf(Call::kCloseInput), opened);
    EXPECT_EQ(run.CountOf(Call::kCloseOutput), 0);
  }
}

#endif

TEST(FaultCases, HandWorkedNumbers) {
  ScratchFolder folder;
  for (const HandWorkedCase& c : HandWorkedCases()) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunOnFixture(c.rules);
    EXPECT_EQ(run.status, c.error);
    EXPECT_EQ(run.console, ReportFor(static_cast<ErrorNumber>(c.error), c.where));
    EXPECT_EQ(run.input_after, run.input_before);
    EXPECT_EQ(run.CountOf(Call::kStray), 0);
    if (c.where.offset < check::kCreateOutput.offset) {
      EXPECT_EQ(run.output_after, run.output_before);
    }
  }
}

TEST(FaultCases, CloseAfterFailedWriteOutHasTheLastWord) {
  ScratchFolder folder;
  for (const CloseCase& c : CloseAfterWriteCases()) {
    std::vector<Rule> rules = {{Mask(Call::kWriteOutput), 1, 1, c.write}};
    if (c.close_error != 0) rules.push_back({Mask(Call::kCloseOutput), 1, 1, {c.close_error}});
    const RunResult run = RunOnFixture(rules);
    SCOPED_TRACE(c.report);
    EXPECT_EQ(run.console, c.report);
    EXPECT_EQ(run.status, NumberIn(c.report));
    EXPECT_EQ(run.CountOf(Call::kWriteOutput), 1);
    EXPECT_EQ(run.CountOf(Call::kCloseOutput), 1);
  }
}

}  // namespace
}  // namespace tavlen::fault
