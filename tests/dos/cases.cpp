// SPDX-License-Identifier: MIT
// The fault cases only DOS has: Ctrl-C, which DOS turns into a call of the
// program's int 23h handler from inside whatever call it met it in; the
// report, one function 06h call per byte; and what tavlen.out holds when a
// call after its create fails. How a run is held to putting both vectors
// back, and to asking the stand-in DOS for nothing it would refuse or that
// would do harm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/syscalls.h"
#include "platform/platform.h"
#include "solver/run.h"
#include "tests/dos/injector.h"
#include "tests/fault/oracle.h"
#include "tests/fault/run.h"
#include "tests/kit.h"
#include "tests/scratch.h"

namespace tavlen::fault {

using dos_test::FakeDos;
using dos_test::FarPointer;

// Read from the stand-in itself, past the seam, so neither look is a call
// of the run's.
struct HandlerSnapshot {
  FarPointer control_c_before, critical_error_before;
};

std::shared_ptr<HandlerSnapshot> SnapshotHandlers(Injector& injector) {
  const FakeDos& dos = injector.platform().dos;
  return std::make_shared<HandlerSnapshot>(
      HandlerSnapshot{dos.Vector(dos_test::kControlCInt), dos.Vector(dos_test::kCriticalErrorInt)});
}

// The stand-in also notes what DOS would have met with the vectors wrong:
// a file call without the program's handlers, the report before the old
// ones are back, a critical error or Ctrl-C with no handler of the
// program's; and a call it would refuse or that would harm a file.
void CheckHandlersPutBack(HandlerSnapshot& snapshot, Injector& injector) {
  FakeDos& dos = injector.platform().dos;
  EXPECT_EQ(dos.Vector(dos_test::kControlCInt), snapshot.control_c_before)
      << "vector 23h not put back";
  EXPECT_EQ(dos.Vector(dos_test::kCriticalErrorInt), snapshot.critical_error_before)
      << "vector 24h not put back";
  for (const std::string& misuse : dos.misuses()) ADD_FAILURE() << misuse;
  dos.PutVector(dos_test::kControlCInt, snapshot.control_c_before);
  dos.PutVector(dos_test::kCriticalErrorInt, snapshot.critical_error_before);
}

namespace {

using dos_test::FaultKind;
using tests::ScratchFolder;
using tests::WriteFile;

// The int 21h function of a file call of the run.
std::uint8_t FunctionOf(Syscall call) {
  switch (call) {
    case Syscall::kOpenInput:
      return dos_test::kOpen;
    case Syscall::kCreateOutput:
      return dos_test::kCreate;
    case Syscall::kReadInput:
      return dos_test::kRead;
    case Syscall::kWriteOutput:
      return dos_test::kWrite;
    default:
      return dos_test::kClose;
  }
}

// DOS looks for Ctrl-C as a call begins and calls int 23h before the call
// does anything; the handler puts both vectors back and ends the run with
// 255 through function 4Ch, and nothing else happens: no report, no call
// of the run's, no file touched. Met at each file call of a clean run.
TEST(FaultCases, ControlCPutsTheVectorsBackThenEndsWith255) {
  ScratchFolder folder;
  const std::vector<Syscall> clean = CallsOf(RunOnFixture({}).events);
  const CallMask file_calls = FileCalls();
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if ((file_calls & Mask(clean[i])) == 0) continue;
    const std::uint8_t function = FunctionOf(clean[i]);
    int occurrence = 1;
    bool created = false;
    bool written = false;
    for (std::size_t j = 0; j < i; ++j) {
      occurrence += (file_calls & Mask(clean[j])) != 0 && FunctionOf(clean[j]) == function ? 1 : 0;
      created = created || clean[j] == Syscall::kCreateOutput;
      written = written || clean[j] == Syscall::kWriteOutput;
    }
    SCOPED_TRACE("Ctrl-C at call " + std::to_string(i) + ", " + SyscallName(clean[i]));
    WriteFile(kInputName, InputText());
    WriteFile(kOutputName, kSentinel);
    const Stamp input_before = StampOf(kInputName);
    const Stamp output_before = StampOf(kOutputName);

    Injector injector;
    FakeDos& dos = injector.platform().dos;
    dos.Inject({function, occurrence, FaultKind::kControlC});
    const std::shared_ptr<HandlerSnapshot> handlers = SnapshotHandlers(injector);
    const dos_test::Outcome outcome = dos.Run();
    CheckHandlersPutBack(*handlers, injector);

    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.end, dos_test::End::kExit);
    EXPECT_EQ(injector.console(), "");
    // The interrupted call never comes back to be recorded.
    std::vector<Syscall> expected(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(i));
    expected.insert(expected.end(), {kSetVector24, kSetVector23, Syscall::kExitOnInterrupt});
    EXPECT_EQ(CallsOf(injector.events()), expected) << Describe(injector.events());
    // The stand-in sees the interrupted call, the handler's two 25h calls
    // and its 4Ch.
    const std::vector<dos_test::Call>& made = dos.calls();
    ASSERT_GE(made.size(), 4U);
    EXPECT_EQ(made[made.size() - 4].function, function);
    EXPECT_EQ(made[made.size() - 3].function, dos_test::kSetVector);
    EXPECT_EQ(made[made.size() - 2].function, dos_test::kSetVector);
    EXPECT_EQ(made.back().function, dos_test::kTerminate);
    EXPECT_EQ(made.back().al, 255);

    EXPECT_EQ(StampOf(kInputName), input_before);
    if (!created) {
      EXPECT_EQ(StampOf(kOutputName), output_before);
    } else {
      EXPECT_EQ(StampOf(kOutputName).content, written ? TallyLine() : "");
    }
  }
}

// The report goes out one byte per function 06h call, which neither
// buffers nor looks for Ctrl-C, so a redirected report reaches its file.
TEST(FaultCases, ReportGoesOutOneFunction06hCallPerByte) {
  ScratchFolder folder;
  const RunResult run = RunWith({});
  const std::string report = Report(2, at::kOpenInput);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, report);
  EXPECT_EQ(run.CountOf(Syscall::kConsole), static_cast<int>(report.size()));
  EXPECT_EQ(run.CountOf(Syscall::kStray), 0);
}

// With DL = FFh, function 06h reads the keyboard instead: such a byte is
// left out of what is written rather than read.
TEST(FaultCases, ConsoleLeavesOutTheByteThatWouldReadTheKeyboard) {
  Injector injector;
  constexpr char kText[] =
      "a\xFF"
      "b";
  platform::ConsoleWrite(kText, sizeof kText - 1);
  EXPECT_EQ(injector.console(), "ab");
  EXPECT_EQ(CallsOf(injector.events()),
            (std::vector<Syscall>{Syscall::kConsole, Syscall::kConsole}));
}

// What tavlen.out holds when the run stops after its create: nothing when
// the line never went out, the line when only the close failed. Before the
// create the sweep holds it to the older file.
TEST(FaultCases, TavlenOutAsTheFailedCallLeftIt) {
  struct Case {
    Syscall call;
    Fault fault;
    std::string output;
  };
  const Case cases[] = {
      {Syscall::kWriteOutput, {5}, ""},
      {Syscall::kWriteOutput, DeviceFault(10), ""},
      {Syscall::kCloseOutput, {6}, TallyLine()},
      {Syscall::kCloseOutput, DeviceFault(2), TallyLine()},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SyscallName(c.call)) + ", " + (c.fault.device ? "device fault " : "") +
                 std::to_string(c.fault.error));
    const RunResult run = RunOnFixture({Once(c.call, c.fault)});
    EXPECT_EQ(run.status, c.fault.device ? numbers::kDeviceFaults + c.fault.error : c.fault.error);
    EXPECT_EQ(run.output_after.content, c.output) << Describe(run.events);
  }
}

}  // namespace
}  // namespace tavlen::fault
