// SPDX-License-Identifier: MIT
// The fault cases only DOS has, through tavlen.com on the emulated PC: the
// report, one function 06h call per byte, and what tavlen.out holds when a
// call after its create fails. Ctrl-C, which DOS turns into a call of the
// program's int 23h handler from inside whatever call it met it in, is the
// emulator's own test (emulator_test.cpp), before and after every call.
#include <string>

#include <gtest/gtest.h>

#include "platform/error_number.h"
#include "solver/run.h"
#include "tests/dos/injector.h"
#include "tests/fault/oracle.h"
#include "tests/fault/run.h"
#include "tests/scratch.h"

namespace tavlen::fault {
namespace {

using tests::ScratchFolder;

// The report goes out one byte per function 06h call, which neither
// buffers nor looks for Ctrl-C, so a redirected report reaches its file.
TEST(FaultCases, ReportGoesOutOneFunction06hCallPerByte) {
  ScratchFolder folder;
  const RunResult run = RunWith({});
  const std::string report = ReportFor(error::kFileNotFound, check::kOpenInput);
  EXPECT_EQ(run.status, error::kFileNotFound);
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
      {Syscall::kWriteOutput, DeviceFault(10), 160, ""},
      {Syscall::kWriteOutput, {0, true}, 101, line.substr(0, (line.size() + 1) / 2)},
      {Syscall::kCloseOutput, {6}, 6, line},
      {Syscall::kCloseOutput, DeviceFault(2), 152, line},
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
