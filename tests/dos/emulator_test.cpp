// SPDX-License-Identifier: MIT
// tavlen.com as the build made it, run on the emulated PC of emulator.h
// with DOS answering as the model of dos_model.h does: whole runs over real
// files, every device fault DOS knows on every file call, "fail" allowed
// and not, Ctrl-C before and after every call, every block size DOS may
// give it, the upper halves of the 32-bit registers changed by every int
// 21h return, and the 8086 and 286 and DOS 1 and 2 it cannot run on. Each
// run is held to what a sound run does on top of its own outcome: no call
// DOS would refuse or that does harm, no CPU fault, no instruction the CPU
// lacks, no write outside the program's memory, the stack clear of the
// data. The fault sweep runs the same image (fault_test_dos): every code
// of its table on every call, the short write, the clean run's calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "solver/count_reference.h"
#include "tests/dos/emulator.h"
#include "tests/dos/image_runs.h"
#include "tests/dos/page.h"
#include "tests/expected.h"
#include "tests/scratch.h"

namespace tavlen::dos_test {
namespace {

namespace fs = std::filesystem;
using tests::kSentinel;
using tests::ReadFile;
using tests::Report;
namespace at = tests::at;
using tests::ScratchFolder;
using tests::WriteFile;
// A block of 5 KB beyond the PSP, in paragraphs, from which a run always
// has the memory it needs.
constexpr std::uint32_t kRunsFrom = (0x100 + 5 * 1024) / 16;
// A block of all the conventional memory a PC has left.
constexpr std::uint32_t kLargeBlock = 0x8F00;

// The input: a line end and blanks fill most of the first 128-byte read,
// the number runs across into the second, and the third finds the end
// (and the fourth, after the number, again).
std::string Input() {
  return "\r\n" + std::string(124, ' ') + std::to_string(kN);
}

std::string Tally() {
  return std::to_string(CountPerK(kN)) + "\r\n";
}

// The stack of a clean run, and the deepest any run's stack went, which
// the start-up's need is measured against: printed at the end.
std::uint32_t clean_stack = 0;
std::uint32_t deepest_stack = 0;

class StackReport : public ::testing::Environment {
 public:
  void TearDown() override {
    if (clean_stack != 0) std::printf("a clean run's stack: %u bytes\n", clean_stack);
    std::printf("the deepest stack of any run: %u bytes\n", deepest_stack);
  }
};
const ::testing::Environment* const kStackReport =
    ::testing::AddGlobalTestEnvironment(new StackReport);

// The run in the current folder as it is.
PcOutcome RunHere(const PcSetup& setup) {
  EXPECT_FALSE(Image().empty()) << TAVLEN_DOS_COM << " is missing or empty";
  PcOutcome outcome = RunOnPc(Image(), setup);
  deepest_stack = std::max(deepest_stack, outcome.stack_used);
  return outcome;
}

// Fresh files, and the run.
PcOutcome RunFixture(const PcSetup& setup) {
  WriteFile("tavlen.in", Input());
  WriteFile("tavlen.out", kSentinel);
  return RunHere(setup);
}

// A run DOS ended: no report.
void ExpectEndedByDos(const PcOutcome& outcome, End how) {
  ExpectSound(outcome);
  EXPECT_EQ(outcome.end, how) << Describe(outcome);
  EXPECT_EQ(outcome.console, "");
}

void ExpectClean(const PcOutcome& outcome) {
  ExpectEndedItself(outcome, 0, "");
  EXPECT_EQ(ReadFile("tavlen.out"), Tally());
}

// The file calls of a clean run, with where a report says the run stopped
// when one fails.
struct FileCall {
  std::uint8_t function;
  int occurrence;
  Location location;
};

std::vector<FileCall> FileCalls(const std::vector<Call>& clean) {
  std::vector<FileCall> calls;
  int reads = 0;
  int closes = 0;
  for (const Call& call : clean) {
    switch (call.function) {
      case kOpen:
        calls.push_back({kOpen, 1, at::kOpenInput});
        break;
      case kRead:
        calls.push_back({kRead, ++reads, at::kReadInput});
        break;
      case kCreate:
        calls.push_back({kCreate, 1, at::kCreateOutput});
        break;
      case kWrite:
        calls.push_back({kWrite, 1, at::kCloseOutput});
        break;
      case kClose:
        ++closes;
        calls.push_back({kClose, closes, closes == 1 ? at::kCloseInput : at::kCloseOutput});
        break;
      default:
        break;
    }
  }
  return calls;
}

// The clean run the other cases take their calls from, held to its own
// outcome (its calls, one by one, are the fault sweep's).
const PcOutcome& CleanRun() {
  static const PcOutcome clean = [] {
    ScratchFolder folder;
    PcOutcome outcome = RunFixture({});
    ExpectClean(outcome);
    EXPECT_TRUE(outcome.answers.empty());
    clean_stack = outcome.stack_used;
    return outcome;
  }();
  return clean;
}

struct FileCase {
  const char* what;
  std::optional<std::string> input;  // tavlen.in, or none
  bool input_is_folder;
  bool output_is_folder;
  int status;
  std::string console;
  std::optional<std::string> output;  // tavlen.out afterwards; the sentinel is there before
};

TEST(DosEmulator, RunsOverRealFiles) {
  const std::vector<FileCase> cases = {
      {"25 and a line end", "  25\r\n", false, false, 0, "", "2\r\n"},
      {"10 with no line end", "10", false, false, 0, "", "1\r\n"},
      {"empty input", "", false, false, 0, "", "0\r\n"},
      {"the largest N whose count fits", "1096627\r\n", false, false, 0, "", "2147483530\r\n"},
      {"the first N whose count wraps", "1096628\r\n", false, false, 0, "", "-2147479849\r\n"},
      {"the least N whose count is 0", "-2147483644", false, false, 0, "", "0\r\n"},
      {"missing input", std::nullopt, false, false, 2, Report(2, at::kOpenInput), kSentinel},
      {"folder as input", std::nullopt, true, false, 5, Report(5, at::kOpenInput), kSentinel},
      {"not a number", "12abc\r\n", false, false, 106, Report(106, at::kReadInput), kSentinel},
      {"folder as output", "25\r\n", false, true, 5, Report(5, at::kCreateOutput), std::nullopt},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    if (c.input) WriteFile("tavlen.in", *c.input);
    if (c.input_is_folder) fs::create_directory("tavlen.in");
    if (c.output_is_folder)
      fs::create_directory("tavlen.out");
    else
      WriteFile("tavlen.out", kSentinel);

    const PcOutcome outcome = RunHere({});
    ExpectEndedItself(outcome, c.status, c.console);
    if (c.output_is_folder) {
      EXPECT_TRUE(fs::is_directory("tavlen.out"));
    } else {
      EXPECT_EQ(fs::exists("tavlen.out") ? std::optional(ReadFile("tavlen.out")) : std::nullopt,
                c.output);
    }
    // The input opened for reading only, the output created with ordinary
    // attributes, nothing written to standard output but through 06h.
    for (const Call& call : outcome.calls) {
      if (call.function == kOpen) {
        EXPECT_EQ(call.al, 0) << "open for reading only";
      }
      if (call.function == kCreate) {
        EXPECT_EQ(call.cx, 0) << "ordinary attributes";
      }
      if (call.function == kWrite) {
        EXPECT_NE(call.bx, 1) << "a write to standard output";
      }
    }
  }
}

TEST(DosEmulator, EveryDeviceFaultThroughInt24) {
  // 150 plus the fault code DOS passes in DI's low byte, the handler
  // answering "fail"; where DOS does not allow "fail", it takes the answer
  // for "abort" and ends the program itself, with no report.
  ScratchFolder folder;
  for (std::uint16_t code = 0x00; code <= 0x14; ++code) {
    for (const FileCall& call : FileCalls(CleanRun().calls)) {
      for (const bool fail_allowed : {true, false}) {
        SCOPED_TRACE("device fault " + std::to_string(code) + " on " + FunctionName(call.function) +
                     " #" + std::to_string(call.occurrence) +
                     (fail_allowed ? "" : ", fail not allowed"));
        PcSetup setup;
        setup.injections = {{call.function, call.occurrence,
                             fail_allowed ? FaultKind::kCritical : FaultKind::kCriticalNoFail,
                             code}};
        const PcOutcome outcome = RunFixture(setup);
        EXPECT_EQ(outcome.answers, std::vector<std::uint8_t>{kFail});
        if (fail_allowed) {
          ExpectEndedItself(outcome, tests::numbers::kDeviceFaults + code,
                            Report(tests::numbers::kDeviceFaults + code, call.location));
        } else {
          ExpectEndedByDos(outcome, End::kCriticalErrorAbort);
        }
      }
    }
  }
}

TEST(DosEmulator, ControlCBeforeAndAfterEveryCall) {
  // While the program's handler is in vector 23h, Ctrl-C ends the run with
  // 255, no report, both vectors put back; before and after that, DOS's
  // own handler ends it.
  ScratchFolder folder;
  const std::vector<Call>& clean = CleanRun().calls;
  std::vector<int> occurrence(clean.size());
  std::optional<std::size_t> taken, put_back;  // the 25h calls of vector 23h
  for (std::size_t i = 0; i < clean.size(); ++i) {
    for (std::size_t j = 0; j <= i; ++j) occurrence[i] += clean[j].function == clean[i].function;
    if (clean[i].function == kSetVector && clean[i].al == kControlCInt) {
      if (!taken) taken = i;
      put_back = i;
    }
  }
  ASSERT_TRUE(taken && put_back && *taken < *put_back);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    for (const bool after : {false, true}) {
      if (after && clean[i].function == kTerminate) continue;
      SCOPED_TRACE(std::string("Ctrl-C ") + (after ? "after " : "before ") +
                   FunctionName(clean[i].function) + ", call " + std::to_string(i));
      PcSetup setup;
      setup.injections = {{clean[i].function, occurrence[i],
                           after ? FaultKind::kControlCAfter : FaultKind::kControlC}};
      WriteFile("tavlen.in", Input());
      WriteFile("tavlen.out", kSentinel);
      const fs::file_time_type input_time = fs::last_write_time("tavlen.in");
      const fs::file_time_type output_time = fs::last_write_time("tavlen.out");
      const PcOutcome outcome = RunHere(setup);
      // Nothing is touched once Ctrl-C comes: the input as it was, the
      // output as the calls before it left it (the older file, untouched,
      // before the create; then empty; then the line once written).
      bool created = false;
      bool written = false;
      for (std::size_t j = 0; j < i + (after ? 1 : 0); ++j) {
        created = created || clean[j].function == kCreate;
        written = written || clean[j].function == kWrite;
      }
      EXPECT_EQ(ReadFile("tavlen.in"), Input());
      EXPECT_EQ(fs::last_write_time("tavlen.in"), input_time);
      EXPECT_EQ(ReadFile("tavlen.out"), written ? Tally() : created ? "" : kSentinel);
      if (!created) {
        EXPECT_EQ(fs::last_write_time("tavlen.out"), output_time);
      }
      const bool programs =
          (i > *taken || (i == *taken && after)) && (i < *put_back || (i == *put_back && !after));
      if (programs) {
        ExpectEndedItself(outcome, 255, "");
        // Nothing after the interrupted call but the handler's own: both
        // vectors back, int 23h's last, and the end.
        ASSERT_GE(outcome.calls.size(), i + 4);
        const std::vector<Call> tail(outcome.calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     outcome.calls.end());
        ASSERT_EQ(tail.size(), 3U) << Describe(outcome);
        EXPECT_EQ(tail[0].function, kSetVector);
        EXPECT_EQ(tail[0].al, kCriticalErrorInt);
        EXPECT_EQ(tail[1].function, kSetVector);
        EXPECT_EQ(tail[1].al, kControlCInt);
        EXPECT_EQ(tail[2].function, kTerminate);
      } else {
        ExpectEndedByDos(outcome, End::kControlCAbort);
      }
    }
  }
}

TEST(DosEmulator, UpperHalvesChangedByEveryReturn) {
  // DOS promises nothing about the upper halves of the 32-bit registers.
  ScratchFolder folder;
  const auto returns = static_cast<int>(CleanRun().calls.size()) - 1;  // 4Ch does not return
  for (int at = kEveryReturn; at < returns; ++at) {
    if (at == kNoReturn) continue;
    SCOPED_TRACE(at == kEveryReturn ? std::string("every return") : "return " + std::to_string(at));
    PcSetup setup;
    setup.scramble_return = at;
    ExpectClean(RunFixture(setup));
  }
}

TEST(DosEmulator, EveryBlockSize) {
  // Too small a block is refused before anything is touched: one line and
  // status 8, no file call, no vector; from 5 KB beyond the PSP on it
  // runs. Whichever it does, the stack stays clear of the data and every
  // write inside the block.
  ScratchFolder folder;
  // Every size in paragraphs, as DOS allocates, up to where the program
  // must run; from there to 64 KB, every 256 bytes; and a large block.
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t paragraphs = SmallestBlock(Image()); paragraphs <= kFullSegment;
       paragraphs += paragraphs < kRunsFrom ? 1 : 16)
    sizes.push_back(paragraphs);
  if (sizes.back() != kFullSegment) sizes.push_back(kFullSegment);
  sizes.push_back(kLargeBlock);
  std::optional<std::uint32_t> first_run;
  for (const std::uint32_t paragraphs : sizes) {
    SCOPED_TRACE("block of " + std::to_string(paragraphs) + " paragraphs");
    PcSetup setup;
    setup.paragraphs = paragraphs;
    const PcOutcome outcome = RunFixture(setup);
    if (outcome.status == kNoMemoryStatus && !first_run && paragraphs < kRunsFrom) {
      ExpectRefusedAtStart(outcome, kNoMemoryStatus, kNoMemory);
    } else {
      if (!first_run) first_run = paragraphs;
      ExpectClean(outcome);
    }
  }
  ASSERT_TRUE(first_run);
  EXPECT_LE(*first_run, kRunsFrom);
  std::printf("runs from a block of %u bytes\n", *first_run * 16);
}

TEST(DosEmulator, NeedsA386) {
  // An 8086 or a 286 gets one line and a status before any instruction
  // it lacks and before any vector or file is touched; on DOS 1, which
  // has neither function 4Ch nor a status, the end is int 20h.
  for (const Cpu cpu : {Cpu::k8086, Cpu::k286}) {
    for (const bool dos1 : {false, true}) {
      SCOPED_TRACE(std::string(cpu == Cpu::k8086 ? "8086" : "286") + (dos1 ? ", DOS 1" : ""));
      ScratchFolder folder;
      PcSetup setup;
      setup.cpu = cpu;
      if (dos1) setup.dos_version = {1, 0};
      const PcOutcome outcome = RunFixture(setup);
      ExpectRefusedAtStart(outcome, dos1 ? kNoStatus : kNo386Status, kNo386);
    }
  }
}

TEST(DosEmulator, NeedsDos3) {
  // Before DOS 3.0 one line, before any vector or file is touched: DOS 2
  // ends with the status, DOS 1 through int 20h. From 3.0 on it runs,
  // whatever the minor version, and past the DOS versions too (OS/2's DOS
  // box gives 10 and up).
  const struct {
    DosVersion version;
    int status;  // 0 for a clean run
  } cases[] = {{{1, 0}, kNoStatus},
               {{2, 0}, kOldDosStatus},
               {{2, 11}, kOldDosStatus},
               {{3, 0}, 0},
               {{10, 10}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("DOS " + std::to_string(c.version.major) + "." + std::to_string(c.version.minor));
    ScratchFolder folder;
    PcSetup setup;
    setup.dos_version = c.version;
    const PcOutcome outcome = RunFixture(setup);
    if (c.status == 0) {
      ExpectClean(outcome);
    } else {
      ExpectRefusedAtStart(outcome, c.status, kOldDos);
      EXPECT_EQ(ReadFile("tavlen.in"), Input());
    }
  }
}

}  // namespace
}  // namespace tavlen::dos_test
