// SPDX-License-Identifier: MIT
// The DOS platform layer, run on this machine against the stand-in DOS of
// fake_dos.h: whole runs over real files, and failures in the ways DOSBox
// never shows (critical errors, Ctrl-C, a full disk). Every call failed
// with each of DOS's codes, with each device fault and with Ctrl-C is the
// fault sweep's, over the same layer and stand-in (tests/fault,
// fault_test_dos).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/dos/fake_dos.h"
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

std::optional<std::string> Output() {
  if (!fs::exists("tavlen.out")) return std::nullopt;
  return ReadFile("tavlen.out");
}

// What holds after every run, whatever it met: the vectors are the ones
// the program found, the program never asked DOS for anything harmful, and
// the report went out through function 06h, one character per call.
void ExpectCleanEnd(const FakeDos& dos, const Outcome& outcome) {
  EXPECT_EQ(dos.Vector(0x23), FakeDos::kPreviousControlC);
  EXPECT_EQ(dos.Vector(0x24), FakeDos::kPreviousCriticalError);
  for (const std::string& misuse : dos.misuses()) ADD_FAILURE() << misuse;
  std::string through_06h;
  for (const Call& call : dos.calls()) {
    if (call.function == kConsoleIo) through_06h += static_cast<char>(call.dl);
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
  EXPECT_EQ(through_06h, outcome.console);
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

TEST(DosPlatform, RunsOverRealFiles) {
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

    FakeDos dos;
    const Outcome outcome = dos.Run();
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.end, End::kExit);
    EXPECT_EQ(outcome.console, c.console);
    if (c.output_is_folder)
      EXPECT_TRUE(fs::is_directory("tavlen.out"));
    else
      EXPECT_EQ(Output(), c.output);
    ExpectCleanEnd(dos, outcome);
  }
}

void ArrangeNormalRun() {
  WriteFile("tavlen.in", "25\r\n");
  WriteFile("tavlen.out", kSentinel);
}

TEST(DosPlatform, ACriticalErrorIsForgottenOnceItsCallIsReported) {
  // A fault met and answered on the input's read must not make a later,
  // successful call fail: only the call during which the handler ran is
  // 150 and up. Here the run stops at the read, and a new run starts clean.
  ScratchFolder folder;
  ArrangeNormalRun();
  {
    FakeDos dos;
    dos.Inject({kRead, 1, FaultKind::kCritical, 2});
    EXPECT_EQ(dos.Run().status, 152);
  }
  FakeDos dos;
  const Outcome outcome = dos.Run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(Output(), "2\r\n");
  ExpectCleanEnd(dos, outcome);
}

TEST(DosPlatform, AShortWriteIs101) {
  // A full disk: DOS writes what fits and says how much, with the carry
  // clear.
  ScratchFolder folder;
  ArrangeNormalRun();
  FakeDos dos;
  dos.Inject({kWrite, 1, FaultKind::kShortWrite});
  const Outcome outcome = dos.Run();
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.console, Report(101, at::kCloseOutput));
  EXPECT_EQ(Output(), "2");
  ExpectCleanEnd(dos, outcome);
}

TEST(DosPlatform, HandlersAreTheProgramsOnlyWhileItRuns) {
  // The stand-in notes any file call made without the program's handlers in
  // place and any report written before the old ones are back; the clean
  // end checks that the run leaves the vectors as it found them, on each
  // way it ends.
  const struct {
    const char* what;
    std::optional<Injection> injection;
  } ends[] = {
      {"normal end", std::nullopt},
      {"failure stop", Injection{kOpen, 1, FaultKind::kDosError, 2}},
      {"Ctrl-C", Injection{kRead, 1, FaultKind::kControlC}},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.what);
    ScratchFolder folder;
    ArrangeNormalRun();
    FakeDos dos;
    if (end.injection) dos.Inject(*end.injection);
    const Outcome outcome = dos.Run();
    EXPECT_FALSE(dos.calls().empty());
    ExpectCleanEnd(dos, outcome);
  }
}

TEST(DosPlatform, AWriteOfNothingNeverReachesDos) {
  // Function 40h with CX = 0 would cut the file at the current position.
  ScratchFolder folder;
  WriteFile("tavlen.out", kSentinel);
  FakeDos dos;
  platform::Handle handle = platform::kNoHandle;
  ASSERT_EQ(platform::OpenReadOnly("tavlen.out", handle), error::kNone);
  std::size_t written = 1;
  EXPECT_EQ(platform::WriteHandle(handle, kSentinel, 0, written), error::kNone);
  EXPECT_EQ(written, 0U);
  EXPECT_EQ(platform::CloseHandle(handle, platform::Use::kReading), error::kNone);
  ASSERT_EQ(dos.calls().size(), 2U);
  EXPECT_EQ(dos.calls()[1].function, kClose);
}

}  // namespace
}  // namespace tavlen::dos_test
