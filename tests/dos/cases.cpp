// SPDX-License-Identifier: MIT
// The fault sweep's run on DOS, tavlen.com on the emulated PC with the
// injector watching its calls, and the fault cases only DOS has: the
// report, one function 06h call per byte, and what tavlen.out holds when a
// call after its create fails. Ctrl-C, which DOS turns into a call of the
// program's int 23h handler from inside whatever call it met it in, is the
// emulator's own test (emulator_test.cpp), before and after every call.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "solver/run.h"
#include "tests/dos/injector.h"
#include "tests/expected.h"
#include "tests/fault/oracle.h"
#include "tests/fault/run.h"
#include "tests/kit.h"
#include "tests/scratch.h"

namespace tavlen::fault {

// Where the vectors were as the run ended through function 4Ch, and once it
// was over.
struct HandlerSnapshot {
  dos_test::FarPointer control_c_at_end, critical_error_at_end;
  dos_test::FarPointer control_c_after, critical_error_after;
};

RunResult RunProgramUnder(std::vector<Rule> rules) {
  RunResult run;
  Injector injector(std::move(rules));
  EXPECT_TRUE(ImageIsThere()) << TAVLEN_DOS_COM << " is missing or empty";
  const dos_test::PcOutcome outcome = RunImageUnder(injector);
  run.status = outcome.end == dos_test::End::kExit ? outcome.status : -1;
  run.fired = injector.Fired();
  run.events = injector.events();
  run.console = injector.console();
  run.handlers = std::make_shared<HandlerSnapshot>(
      HandlerSnapshot{outcome.control_c_at_end, outcome.critical_error_at_end,
                      outcome.control_c_after, outcome.critical_error_after});
  // Checked for every run: it ends itself through function 4Ch with both
  // vectors as it found them, and nothing went wrong on the PC: no call DOS
  // would refuse or that would harm a file, no file call without the
  // program's handlers, no report before the old ones are back, no CPU
  // fault, no write outside the program's memory, the stack clear of the
  // data.
  EXPECT_EQ(outcome.end, dos_test::End::kExit) << "DOS ended the run";
  EXPECT_EQ(outcome.control_c_at_end, dos_test::kDosControlC) << "vector 23h not put back";
  EXPECT_EQ(outcome.critical_error_at_end, dos_test::kDosCriticalError)
      << "vector 24h not put back";
  for (const std::string& failure : outcome.failures) ADD_FAILURE() << failure;
  return run;
}

namespace {

using tests::Report;
using tests::ScratchFolder;
namespace at = tests::at;
namespace numbers = tests::numbers;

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

// What tavlen.out holds when the run stops after its create: nothing when
// the line never went out, what DOS wrote of it on a full disk (the first
// half, rounded up), the line when only the close failed. Before the create
// the sweep holds it to the older file.
TEST(FaultCases, TavlenOutAsTheFailedCallLeftIt) {
  struct Case {
    Syscall call;
    Fault fault;
    int status;
    std::string output;
  };
  const std::string line = TallyLine();
  const Case cases[] = {
      {Syscall::kWriteOutput, {5}, 5, ""},
      {Syscall::kWriteOutput, DeviceFault(10), numbers::kDeviceFaults + 10, ""},
      {Syscall::kWriteOutput,
       {0, true},
       numbers::kShortWrite,
       line.substr(0, (line.size() + 1) / 2)},
      {Syscall::kCloseOutput, {6}, 6, line},
      {Syscall::kCloseOutput, DeviceFault(2), numbers::kDeviceFaults + 2, line},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SyscallName(c.call)) + ", " +
                 (c.fault.short_write ? "short"
                  : c.fault.device    ? "device fault " + std::to_string(c.fault.error)
                                      : std::to_string(c.fault.error)));
    const RunResult run = RunOnFixture({Once(c.call, c.fault)});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output_after.content, c.output) << Describe(run.events);
  }
}

}  // namespace
}  // namespace tavlen::fault
