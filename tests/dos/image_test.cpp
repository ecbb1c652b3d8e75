// SPDX-License-Identifier: MIT
// More of tavlen.com on the emulated PC of emulator.h: the count itself
// held to the reference count over both ends of the range, the failures a
// misbehaving DOS or redirector reports (a carry with no code or one past
// DOS's tables, a fault code past int 24h's, a read that says it moved
// more than it was asked for), Ctrl-C with the upper halves changed as DOS
// calls int 23h and in the smallest block, SP above the block's end, and
// the smallest stack the start-up accepts, held to what the runs need and
// to what the manual page promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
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

using tests::kSentinel;
using tests::ReadFile;
using tests::Report;
using tests::ScratchFolder;
using tests::WriteFile;

constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
// What the manual page and docs/dos.md say of the memory a run needs: the
// start-up asks for 576 bytes of stack above the program's data, which
// is the most a run uses and a margin of at least 128 bytes.
constexpr std::uint32_t kStackAsked = 576;
constexpr std::uint32_t kStackMargin = 128;

std::string Tally(std::int32_t n) {
  return std::to_string(CountPerK(n)) + "\r\n";
}

PcOutcome RunWith(const PcSetup& setup, std::int32_t n = kN) {
  WriteFile("tavlen.in", std::to_string(n) + "\r\n");
  WriteFile("tavlen.out", kSentinel);
  return RunOnPc(Image(), setup);
}

void ExpectCleanRun(const PcOutcome& outcome, std::int32_t n = kN) {
  ExpectEndedItself(outcome, 0, "");
  EXPECT_EQ(ReadFile("tavlen.out"), Tally(n));
}

void ExpectRefused(const PcOutcome& outcome) {
  ExpectRefusedAtStart(outcome, kNoMemoryStatus, kNoMemory);
}

// The file calls of a run, in order, with where the manual page says a
// failure of each is reported.
struct ReportedCall {
  std::uint8_t function;
  int occurrence;
  Location location;
  bool before_create;  // tavlen.out is still the older one after it fails
  bool closes_after;   // a failed write still lets the close release the file
};

const std::vector<ReportedCall>& FileCalls() {
  // The line reaches the file as it is closed: a failed write is
  // reported by the close's check.
  static const std::vector<ReportedCall> calls = {
      {kOpen, 1, tests::at::kOpenInput, true, false},
      {kRead, 1, tests::at::kReadInput, true, false},
      {kClose, 1, tests::at::kCloseInput, true, false},
      {kCreate, 1, tests::at::kCreateOutput, true, false},
      {kWrite, 1, tests::at::kCloseOutput, false, true},
      {kClose, 2, tests::at::kCloseOutput, false, false}};
  return calls;
}

std::string Name(const ReportedCall& call) {
  return FunctionName(call.function) + " #" + std::to_string(call.occurrence);
}

// After the failed call (and the close of the file it wrote): the vectors
// back, the report, the end; no other file call, on handle 0 or any other.
void ExpectNothingAfter(const PcOutcome& outcome, const ReportedCall& failed) {
  int seen = 0;
  bool after = false;
  bool close_allowed = failed.closes_after;
  for (const Call& call : outcome.calls) {
    if (after && close_allowed && call.function == kClose) {
      close_allowed = false;
      continue;
    }
    if (after) {
      EXPECT_TRUE(call.function == kSetVector || call.function == kConsoleIo ||
                  call.function == kTerminate)
          << Describe(outcome);
    }
    if (call.function == failed.function && ++seen == failed.occurrence) after = true;
  }
  EXPECT_TRUE(after) << Describe(outcome);
}

// N at both ends of the range, where N - 3 and N - 4 wrap and the walk's
// r and p with them, the N whose k run from one end of their range to the
// other (-2147483645), the small N of the manual page's examples, and N
// spread over the rest.
std::vector<std::int32_t> Sample() {
  std::vector<std::int32_t> sample;
  for (std::int32_t n = kLeast; n <= kLeast + 8; ++n) sample.push_back(n);
  for (std::int32_t n = kMost - 6; n < kMost; ++n) sample.push_back(n);
  sample.push_back(kMost);
  for (const std::int32_t n : {-1000000, -25, -1, 0, 1, 4, 5, 11, 12, 25, 26, 1000, 1234, 1000000,
                               123456789, 858993459, 1288490188, 1717986918, 2000000000})
    sample.push_back(n);
  return sample;
}

TEST(DosImage, CountsAsTheReference) {
  ASSERT_FALSE(Image().empty()) << TAVLEN_DOS_COM << " is missing: run the dos workflow first";
  ScratchFolder folder;
  std::uint64_t most = 0;
  std::int32_t most_at = 0;
  for (const std::int32_t n : Sample()) {
    SCOPED_TRACE("N = " + std::to_string(n));
    PcSetup setup;
    setup.count_instructions = true;
    const PcOutcome outcome = RunWith(setup, n);
    ExpectCleanRun(outcome, n);
    if (outcome.instructions > most) {
      most = outcome.instructions;
      most_at = n;
    }
    if (n == 25 || n == -2147483645)
      std::printf("N = %d: %llu instructions\n", n,
                  static_cast<unsigned long long>(outcome.instructions));
  }
  std::printf("the most instructions over the sample: %llu, at N = %d\n",
              static_cast<unsigned long long>(most), most_at);
}

TEST(DosImage, AnySetCarryFails) {
  // A set carry is a failure whatever AX holds. DOS's error codes run from
  // 1 to 5Ah and are the number as they are; 0 and anything past 5Ah are
  // 162, so no failure ends with 0 or 255 or a status that is not the
  // report's number.
  const struct {
    std::uint16_t ax;
    int number;
  } codes[] = {{0x0000, kGeneralFailure},
               {0x0001, 1},
               {0x005A, 90},
               {0x005B, kGeneralFailure},
               {0x00FF, kGeneralFailure},
               {0x0100, kGeneralFailure},
               {0xFFFF, kGeneralFailure}};
  ScratchFolder folder;
  for (const auto& code : codes) {
    for (const ReportedCall& call : FileCalls()) {
      SCOPED_TRACE("AX = " + std::to_string(code.ax) + " on " + Name(call));
      PcSetup setup;
      setup.injections = {{call.function, call.occurrence, FaultKind::kDosError, code.ax}};
      const PcOutcome outcome = RunWith(setup);
      ExpectEndedItself(outcome, code.number, Report(code.number, call.location));
      ExpectNothingAfter(outcome, call);
      if (call.before_create) {
        EXPECT_EQ(ReadFile("tavlen.out"), kSentinel);
      }
    }
  }
}

TEST(DosImage, AFaultCodePastTheTableIsAGeneralFailure) {
  // Int 24h's fault codes run from 00h to 14h, 150 to 170; past them, 162.
  const struct {
    std::uint16_t fault;
    int number;
  } codes[] = {{0x14, 170},
               {0x15, kGeneralFailure},
               {0x69, kGeneralFailure},
               {0x6A, kGeneralFailure},
               {0xFF, kGeneralFailure}};
  ScratchFolder folder;
  for (const auto& code : codes) {
    for (const ReportedCall& call : FileCalls()) {
      SCOPED_TRACE("fault code " + std::to_string(code.fault) + " on " + Name(call));
      PcSetup setup;
      setup.injections = {{call.function, call.occurrence, FaultKind::kCritical, code.fault}};
      const PcOutcome outcome = RunWith(setup);
      EXPECT_EQ(outcome.answers, std::vector<std::uint8_t>{kFail});
      ExpectEndedItself(outcome, code.number, Report(code.number, call.location));
      ExpectNothingAfter(outcome, call);
    }
  }
}

TEST(DosImage, AReadThatSaysItMovedMoreFails) {
  // DOS moves at most the 128 bytes CX asks for. A read that says it moved
  // more is a general failure, 162, as a code past DOS's tables is; the
  // number is never read from past the buffer. Just past the count, far
  // past it, from AX's top bit on and at its most; on the first read, all
  // blanks, and on the one that brings the number.
  constexpr std::uint16_t kCounts[] = {129, 1128, 0x8000, 0xFFFF};
  ScratchFolder folder;
  for (const int read : {1, 2}) {
    for (const std::uint16_t count : kCounts) {
      SCOPED_TRACE("read #" + std::to_string(read) + " says " + std::to_string(count));
      WriteFile("tavlen.in", std::string(128, ' ') + "25");
      WriteFile("tavlen.out", kSentinel);
      PcSetup setup;
      setup.injections = {{kRead, read, FaultKind::kLongRead, count}};
      const PcOutcome outcome = RunOnPc(Image(), setup);
      ExpectEndedItself(outcome, kGeneralFailure, Report(kGeneralFailure, tests::at::kReadInput));
      ExpectNothingAfter(outcome, {kRead, read, tests::at::kReadInput, true, false});
      EXPECT_EQ(ReadFile("tavlen.out"), kSentinel);
    }
  }
}

// Ctrl-C during each file call, the program's handler in place: 255, no
// report, the vectors back.
void ExpectControlCEnds(PcSetup setup) {
  for (const ReportedCall& call : FileCalls()) {
    SCOPED_TRACE("Ctrl-C during " + Name(call));
    setup.injections = {{call.function, call.occurrence, FaultKind::kControlC}};
    const PcOutcome outcome = RunWith(setup);
    ExpectEndedItself(outcome, 255, "");
    ExpectNothingAfter(outcome, call);
  }
}

TEST(DosImage, ControlCWithTheUpperHalvesChanged) {
  // DOS promises nothing about the upper halves when it calls int 23h
  // either, ESP's among them.
  ScratchFolder folder;
  PcSetup setup;
  setup.scramble_at_control_c = true;
  ExpectControlCEnds(setup);
}

// The lowest SP the start-up takes: the end of the program's data, as the
// emulator sees the run write it, and the stack the page says it asks for.
std::uint32_t LowestSp() {
  static const std::uint32_t lowest = [] {
    ScratchFolder folder;
    const PcOutcome outcome = RunWith({});
    EXPECT_NE(outcome.data_end, 0U);
    return outcome.data_end + kStackAsked;
  }();
  return lowest;
}

// The smallest block in paragraphs whose top, where DOS puts SP, is at
// least that.
std::uint32_t SmallestRunningBlock() {
  return (LowestSp() + 2 + 15) / 16;
}

// The runs that go deepest: a clean one, a failure reported from each file
// call, a device fault on each, Ctrl-C during each.
std::vector<PcSetup> DeepRuns(const PcSetup& base) {
  std::vector<PcSetup> runs = {base};
  for (const ReportedCall& call : FileCalls()) {
    for (const auto& [kind, code] : {std::pair{FaultKind::kDosError, std::uint16_t{5}},
                                     std::pair{FaultKind::kCritical, std::uint16_t{0x0C}},
                                     std::pair{FaultKind::kControlC, std::uint16_t{0}}}) {
      PcSetup setup = base;
      setup.injections = {{call.function, call.occurrence, kind, code}};
      runs.push_back(setup);
    }
  }
  return runs;
}

TEST(DosImage, TheStackAskedForIsWhatTheRunsNeed) {
  // With SP one byte below the lowest it takes, the start-up refuses; from
  // there on it runs, in a whole segment and in a block whose end lies
  // above SP; and every one of the deepest runs stays clear of the data
  // with SP at that lowest. The deepest of them, with the page's margin,
  // fits what the start-up asks for.
  const std::uint32_t lowest = LowestSp();
  ScratchFolder folder;
  for (const std::uint32_t paragraphs : {kFullSegment, (lowest + 0x800) / 16}) {
    for (std::uint32_t sp = lowest - 16; sp <= lowest + 16; ++sp) {
      SCOPED_TRACE("SP = " + std::to_string(sp) + ", the lowest taken " + std::to_string(lowest) +
                   ", a block of " + std::to_string(paragraphs) + " paragraphs");
      PcSetup setup;
      setup.paragraphs = paragraphs;
      setup.entry_sp = static_cast<std::uint16_t>(sp);
      const PcOutcome outcome = RunWith(setup);
      if (sp < lowest) {
        ExpectRefused(outcome);
      } else {
        ExpectCleanRun(outcome);
      }
    }
  }
  std::uint32_t deepest = 0;
  PcSetup at_lowest;
  at_lowest.entry_sp = static_cast<std::uint16_t>(lowest);
  for (const PcSetup& setup : DeepRuns(at_lowest)) {
    const PcOutcome outcome = RunWith(setup);
    EXPECT_TRUE(outcome.failures.empty()) << Describe(outcome);
    EXPECT_EQ(outcome.end, End::kExit) << Describe(outcome);
    deepest = std::max(deepest, outcome.stack_used);
  }
  EXPECT_LE(deepest + kStackMargin, kStackAsked);
  std::printf("the deepest stack: %u bytes; the smallest block: %u bytes beyond the PSP\n", deepest,
              SmallestRunningBlock() * 16 - 0x100);
}

TEST(DosImage, TheSmallestBlockThatRuns) {
  // DOS puts SP at the block's top: the block one paragraph smaller than
  // the one whose top reaches the lowest SP is refused, that one runs.
  const std::uint32_t smallest = SmallestRunningBlock();
  ScratchFolder folder;
  for (const std::uint32_t paragraphs : {smallest - 1, smallest}) {
    SCOPED_TRACE("a block of " + std::to_string(paragraphs) + " paragraphs");
    PcSetup setup;
    setup.paragraphs = paragraphs;
    const PcOutcome outcome = RunWith(setup);
    if (paragraphs < smallest) {
      ExpectRefused(outcome);
    } else {
      ExpectCleanRun(outcome);
    }
  }
}

TEST(DosImage, ControlCInTheSmallestBlock) {
  // The handler's stack starts where the run's did, inside the block.
  ScratchFolder folder;
  PcSetup setup;
  setup.paragraphs = SmallestRunningBlock();
  ExpectControlCEnds(setup);
}

TEST(DosImage, SpAboveTheBlocksEnd) {
  // SP at FFFEh whatever the block: the stack starts at the block's end
  // instead, and the start-up refuses a block too small for it. No write
  // lands past the block.
  const std::uint32_t smallest = SmallestRunningBlock();
  ScratchFolder folder;
  for (std::uint32_t paragraphs = smallest - 4; paragraphs <= kFullSegment;
       paragraphs += paragraphs < smallest + 4 ? 1 : 64) {
    SCOPED_TRACE("a block of " + std::to_string(paragraphs) + " paragraphs, SP = FFFEh");
    PcSetup setup;
    setup.paragraphs = paragraphs;
    setup.entry_sp = 0xFFFE;
    const PcOutcome outcome = RunWith(setup);
    if (paragraphs * 16 < LowestSp()) {
      ExpectRefused(outcome);
    } else {
      ExpectCleanRun(outcome);
    }
  }
  PcSetup setup;
  setup.paragraphs = smallest;
  setup.entry_sp = 0xFFFE;
  for (const PcSetup& deep : DeepRuns(setup)) {
    const PcOutcome outcome = RunWith(deep);
    EXPECT_TRUE(outcome.failures.empty()) << Describe(outcome);
  }
}

}  // namespace
}  // namespace tavlen::dos_test
