// SPDX-License-Identifier: MIT
// The fault cases only Windows has: a broken pipe on a read, the standard
// output handle, the console control handler, the system's answers for the
// folder states and the output's attributes; and how a run is held to
// taking its control handler out again.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/win32/syscalls.h"
#include "solver/run.h"
#include "tests/fault/run.h"
#include "tests/kit.h"
#include "tests/scratch.h"
#include "tests/win32/injector.h"

namespace tavlen::fault {

struct HandlerSnapshot {
  bool handler_left = false;  // the control handler still registered after the run
};

std::shared_ptr<HandlerSnapshot> SnapshotHandlers(Injector&) {
  return std::make_shared<HandlerSnapshot>();
}

// Taken out if it was left, so the next run starts without it.
void CheckHandlersPutBack(HandlerSnapshot& snapshot, Injector& injector) {
  snapshot.handler_left = injector.platform().TakeBackHandler();
  EXPECT_FALSE(snapshot.handler_left) << "console control handler left registered";
}

namespace {

using tests::ScratchFolder;
using tests::WriteFile;

TEST(FaultCases, BrokenPipeOnReadIsTheEndOfTheFile) {
  struct Case {
    int nth;  // the first read that finds the writer gone
    std::string output;
  };
  // The first read gives blanks and the sign; the number is complete only
  // after the second.
  const Case cases[] = {
      {1, "0\r\n"},  // the tally for 0
      {2, "0\r\n"},
      {3, TallyLine()},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("read " + std::to_string(c.nth));
    const RunResult run =
        RunOnFixture({{Mask(Syscall::kReadInput), c.nth, kForever, {ERROR_BROKEN_PIPE}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.output_after.content, c.output) << Describe(run.events);
    EXPECT_EQ(run.CountOf(Syscall::kStray), 0);
  }
}

TEST(FaultCases, FailedHandlerInstallLeavesTheRunAlone) {
  ScratchFolder folder;
  const RunResult run = RunOnFixture({{Mask(kCtrlHandler), 1, 1, {ERROR_INVALID_PARAMETER}}});
  ExpectClean(run);
  // Nothing was put in, so nothing is taken out.
  EXPECT_EQ(run.CountOf(kCtrlHandler), 1);
}

const HANDLE kNoStandardOutput = nullptr;

HANDLE WINAPI NoStandardOutput(DWORD) {
  return kNoStandardOutput;
}

TEST(FaultCases, ReportGoesOutWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    std::string console;
  };
  const Case cases[] = {
      {"pieces, each short",
       {{Mask(Syscall::kConsole), 1, kForever, {0, true}}},
       Report(2, at::kOpenInput)},
      {"invalid handle", {{Mask(Syscall::kConsole), 1, kForever, {ERROR_INVALID_HANDLE}}}, ""},
      {"reader gone", {{Mask(Syscall::kConsole), 1, kForever, {ERROR_NO_DATA}}}, ""},
      // What went out stays out; the rest is dropped.
      {"a short piece, then a failure",
       {{Mask(Syscall::kConsole), 1, 1, {0, true}},
        {Mask(Syscall::kConsole), 2, kForever, {ERROR_BROKEN_PIPE}}},
       "Runtime error 002"},
      {"no handle to be had", {{Mask(kStdHandle), 1, 1, {ERROR_INVALID_HANDLE}}}, ""},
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
  for (const Event& e : injector.events()) EXPECT_NE(e.call, Syscall::kConsole);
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
    EXPECT_EQ(injector.platform().SendControlEvent(c.event), c.ends);
    EXPECT_EQ(injector.platform().exit_status, c.ends ? 255 : -1);
    const std::vector<Syscall> calls = CallsOf(injector.events());
    if (c.ends) {
      // Out of the list first, so a second Ctrl-C meets the default.
      EXPECT_EQ(calls,
                (std::vector<Syscall>{kCtrlHandler, kCtrlHandler, Syscall::kExitOnInterrupt}));
      EXPECT_FALSE(injector.platform().TakeBackHandler()) << "the handler did not take itself out";
    } else {
      EXPECT_EQ(calls, std::vector<Syscall>{kCtrlHandler});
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
    std::string report;
  };
  const Case cases[] = {
      {"missing input", [] {}, Report(2, at::kOpenInput)},
      {"folder as input", [] { std::filesystem::create_directory(kInputFile); },
       Report(5, at::kOpenInput)},
      {"folder as output",
       [] {
         WriteFile(kInputFile, "7\r\n");
         std::filesystem::create_directory(kOutputFile);
       },
       Report(5, at::kCreateOutput)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.setup();
    const RunResult run = RunWith({});
    EXPECT_EQ(run.console, c.report) << Describe(run.events);
    EXPECT_EQ(run.CountOf(Syscall::kCloseInput), run.InputsOpened());
    EXPECT_EQ(run.CountOf(Syscall::kCloseOutput), 0);
  }
}

// tavlen.out is an ordinary file, whether the run creates it or cuts an old
// one: nothing that hides it from a listing of the folder, or marks it as
// the system's.
TEST(FaultCases, OutputIsAnOrdinaryFile) {
  struct Case {
    const char* what;
    bool old_output;
  };
  const Case cases[] = {{"created", false}, {"cut", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    WriteFile(kInputFile, "7\r\n");
    if (c.old_output) WriteFile(kOutputFile, kSentinel);
    const RunResult run = RunWith({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output_after.content, "0\r\n");  // the tally for 7
    const DWORD attributes = GetFileAttributesA(kOutputFile);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY), 0u)
        << "attributes 0x" << std::hex << attributes;
  }
}

}  // namespace
}  // namespace tavlen::fault
