// SPDX-License-Identifier: MIT
// The fault cases only POSIX has: interrupted calls, signal dispositions
// and where a Ctrl-C meets them, two runs in one folder, the kernel's
// answers for the folder states, and a terminal as the input; and how a
// run's SIGINT disposition is held to what it found.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/syscalls.h"
#include "solver/run.h"
#include "tests/fault/injector.h"
#include "tests/fault/run.h"
#include "tests/kit.h"
#include "tests/posix/injector.h"
#include "tests/scratch.h"

namespace tavlen::fault {

namespace {

using Handler = void (*)(int);

Handler HandlerOf(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

}  // namespace

// Read straight from the kernel, past the seam, so neither look is a call
// of the run's.
struct HandlerSnapshot {
  Handler before = nullptr;
  Handler after = nullptr;
};

std::shared_ptr<HandlerSnapshot> SnapshotHandlers(Injector&) {
  return std::make_shared<HandlerSnapshot>(HandlerSnapshot{HandlerOf(SIGINT), nullptr});
}

void CheckHandlersPutBack(HandlerSnapshot& snapshot, Injector&) {
  snapshot.after = HandlerOf(SIGINT);
  EXPECT_EQ(snapshot.after, snapshot.before) << "SIGINT disposition not restored";
  if (snapshot.after != snapshot.before) {
    struct sigaction put_back {};
    put_back.sa_handler = snapshot.before;
    ::sigaction(SIGINT, &put_back, nullptr);
  }
}

namespace {

using tests::ReadFile;
using tests::ScratchFolder;
using tests::WriteFile;

// Kept ignored after the run, so the report cannot die of a closed pipe.
// Both start at their defaults here, whatever an earlier test left.
TEST(FaultCases, BrokenPipeAndFileSizeStayIgnoredAfterTheRun) {
  ScratchFolder folder;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ASSERT_EQ(::sigaction(SIGPIPE, &fallback, nullptr), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &fallback, nullptr), 0);
  const RunResult run = RunOnFixture({});
  ExpectClean(run);
  EXPECT_EQ(HandlerOf(SIGPIPE), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGXFSZ), SIG_IGN);
}

TEST(FaultCases, InterruptedTransfersAreRetried) {
  ScratchFolder folder;
  const RunResult clean = RunOnFixture({});
  for (const Syscall call :
       {Syscall::kOpenInput, Syscall::kReadInput, Syscall::kCreateOutput, Syscall::kWriteOutput}) {
    SCOPED_TRACE(SyscallName(call));
    const RunResult run = RunOnFixture({{Mask(call), 1, 3, {EINTR}}});
    ExpectClean(run);
    EXPECT_EQ(run.CountOf(call), clean.CountOf(call) + 3);
  }
}

TEST(FaultCases, InterruptedCloseIsNotRetried) {
  struct Case {
    Syscall call;
    std::string report;
  };
  const Case cases[] = {
      {Syscall::kCloseInput, Report(162, at::kCloseInput)},
      {Syscall::kCloseOutput, Report(162, at::kCloseOutput)},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(SyscallName(c.call));
    const RunResult run = RunOnFixture({{Mask(c.call), 1, kForever, {EINTR}}});
    EXPECT_EQ(run.console, c.report);
    EXPECT_EQ(run.status, 162);
    EXPECT_EQ(run.CountOf(c.call), 1);
  }
}

TEST(FaultCases, FailedHandlerInstallLeavesTheRunAlone) {
  struct Case {
    Syscall call;
    int nth;              // which of that call's sigactions fails
    int interrupt_calls;  // sigactions for SIGINT the run makes in all
  };
  // A failed look at SIGINT still installs the handler; a failed install
  // has replaced nothing, so nothing is put back.
  const Case cases[] = {
      {kSigPipe, 1, 3},
      {kSigFileSize, 1, 3},
      {kSigInterrupt, 1, 3},
      {kSigInterrupt, 2, 2},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SyscallName(c.call)) + " #" + std::to_string(c.nth));
    const RunResult run = RunOnFixture({{Mask(c.call), c.nth, c.nth, {EINVAL}}});
    ExpectClean(run);
    EXPECT_EQ(run.CountOf(kSigInterrupt), c.interrupt_calls);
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
  EXPECT_EQ(run.CountOf(kSigInterrupt), 1);
  EXPECT_EQ(run.handlers->after, SIG_IGN);
}

// A Ctrl-C typed just as the program makes a call: SIGINT raised from
// inside that call, before or after the kernel's part of it, past the
// injector, in a child of the test's own. A raise that fails ends the
// child with a status no case expects.
enum class Moment : std::uint8_t {
  kLookAtInterrupt,  // as the run looks at SIGINT's disposition, before its handler is in
  kHandlerIn,        // just after the handler went in
  kInputRead,        // as the input is read
  kOutputCut,        // just after the create cut tavlen.out
  kLineGoingOut,     // as the line is written to tavlen.out
  kLineWritten,      // just after the line went to tavlen.out, before its close
  kReport,           // as the report of a failure is written
};

Moment interrupt_at;

void InterruptAt(Moment moment) {
  if (moment == interrupt_at && ::raise(SIGINT) != 0) ::_exit(125);
}

int SigactionInterrupted(int signal, const struct sigaction* act, struct sigaction* old) {
  if (signal == SIGINT && act == nullptr) InterruptAt(Moment::kLookAtInterrupt);
  const int result = platform::RealSystemCalls().sigaction(signal, act, old);
  if (signal == SIGINT && act != nullptr) InterruptAt(Moment::kHandlerIn);
  return result;
}

int OpenInterrupted(const char* path, int flags, mode_t mode) {
  const int fd = platform::RealSystemCalls().open(path, flags, mode);
  if (fd >= 0 && std::strcmp(path, kOutputFile) == 0) InterruptAt(Moment::kOutputCut);
  return fd;
}

ssize_t ReadInterrupted(int fd, void* buffer, size_t count) {
  InterruptAt(Moment::kInputRead);
  return platform::RealSystemCalls().read(fd, buffer, count);
}

// The report is not written anywhere: the test reads only how the child ended.
ssize_t WriteInterrupted(int fd, const void* buffer, size_t count) {
  if (fd == STDOUT_FILENO) {
    InterruptAt(Moment::kReport);
    return static_cast<ssize_t>(count);
  }
  InterruptAt(Moment::kLineGoingOut);
  const ssize_t written = platform::RealSystemCalls().write(fd, buffer, count);
  InterruptAt(Moment::kLineWritten);
  return written;
}

// While the run goes on, from the moment its handler is in, Ctrl-C ends it
// at once with 255; before that, as while a process starts, it ends the
// program by the signal (130 in a shell). Once tavlen.out has been cut,
// what it held is gone: an interrupt before the line is written leaves it
// empty, one after leaves the line. Once the run has its outcome, the
// disposition it found is back before the report goes out, so a Ctrl-C
// then ends it as it would end any program: by the signal, or not at all
// when it was ignored from the start.
TEST(FaultCases, WhereACtrlCComesDecidesHowTheRunEnds) {
  struct Case {
    const char* what;
    Moment at;
    int status;  // -1: ended by SIGINT
    Handler at_start;
    const char* output;  // what tavlen.out holds afterwards
  };
  const Case cases[] = {
      {"before the handler is in", Moment::kLookAtInterrupt, -1, SIG_DFL, kSentinel},
      {"just after the handler went in", Moment::kHandlerIn, 255, SIG_DFL, kSentinel},
      {"while the input is read", Moment::kInputRead, 255, SIG_DFL, kSentinel},
      {"just after tavlen.out was cut", Moment::kOutputCut, 255, SIG_DFL, ""},
      {"while the line is written out", Moment::kLineGoingOut, 255, SIG_DFL, ""},
      {"after the line went out, before the close", Moment::kLineWritten, 255, SIG_DFL,
       "2\r\n"},  // the tally for 25
      {"while the report is written", Moment::kReport, -1, SIG_DFL, kSentinel},
      {"while the report is written, ignored from the start", Moment::kReport, 2, SIG_IGN,
       kSentinel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // Without an input the run fails, and has a report to write.
    if (c.at != Moment::kReport) WriteFile(kInputFile, "25\r\n");
    WriteFile(kOutputFile, kSentinel);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      ::alarm(20);
      if (::signal(SIGINT, c.at_start) == SIG_ERR) ::_exit(126);
      interrupt_at = c.at;
      platform::SystemCalls& sys = platform::Sys();
      sys.sigaction = SigactionInterrupted;
      sys.open = OpenInterrupted;
      sys.read = ReadInterrupted;
      sys.write = WriteInterrupted;
      ::_exit(RunProgram());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.status < 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), SIGINT);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    EXPECT_EQ(ReadFile(kOutputFile), c.output);
  }
}

// Two runs in one folder, held at their calls through pipes between them:
// one has read its number and cut tavlen.out when the other starts, each
// cuts it before either writes, and the shorter line is written last.
// Nothing makes the second wait for the first, so its line lands on the
// start of the first one's, as the page warns.
struct Handshake {
  int tell_cut = -1;    // written to once tavlen.out has been cut
  int wait_write = -1;  // read from before the line is written
  int tell_write = -1;  // written to once the line has been written
};
Handshake handshake;

void Tell(int fd) {
  const char byte = 1;
  if (fd >= 0 && ::write(fd, &byte, 1) != 1) ::_exit(124);
}

void Await(int fd) {
  char byte = 0;
  if (fd >= 0 && ::read(fd, &byte, 1) != 1) ::_exit(124);
}

int OpenThenTell(const char* path, int flags, mode_t mode) {
  const int fd = platform::RealSystemCalls().open(path, flags, mode);
  if (fd >= 0 && std::strcmp(path, kOutputFile) == 0) Tell(handshake.tell_cut);
  return fd;
}

ssize_t WriteInTurn(int fd, const void* buffer, size_t count) {
  if (fd == STDOUT_FILENO) return platform::RealSystemCalls().write(fd, buffer, count);
  Await(handshake.wait_write);
  const ssize_t written = platform::RealSystemCalls().write(fd, buffer, count);
  Tell(handshake.tell_write);
  return written;
}

// Starts a run in a child whose calls wait and tell as `steps` says.
pid_t StartRun(const Handshake& steps, std::initializer_list<int> close_in_child) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::alarm(20);
  for (const int fd : close_in_child) ::close(fd);
  handshake = steps;
  platform::Sys().open = OpenThenTell;
  platform::Sys().write = WriteInTurn;
  ::_exit(RunProgram());
}

TEST(FaultCases, TwoRunsInOneFolderCanMixTheirLines) {
  ScratchFolder folder;
  int first_cut[2];
  int second_cut[2];
  int first_written[2];
  ASSERT_EQ(::pipe(first_cut), 0);
  ASSERT_EQ(::pipe(second_cut), 0);
  ASSERT_EQ(::pipe(first_written), 0);
  WriteFile(kInputFile, "1000000\r\n");
  const pid_t first =
      StartRun({first_cut[1], second_cut[0], first_written[1]}, {first_cut[0], second_cut[1]});
  ASSERT_GE(first, 0) << std::strerror(errno);
  ::close(first_cut[1]);
  char byte = 0;
  ASSERT_EQ(::read(first_cut[0], &byte, 1), 1) << "the first run never cut tavlen.out";
  // The caller of the second run writes its number meanwhile.
  WriteFile(kInputFile, "25\r\n");
  const pid_t second =
      StartRun({second_cut[1], first_written[0], -1}, {second_cut[0], first_written[1]});
  ASSERT_GE(second, 0) << std::strerror(errno);
  for (const int fd :
       {first_cut[0], second_cut[0], second_cut[1], first_written[0], first_written[1]})
    ::close(fd);
  for (const pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The page's tallies: 1785714286 for 1000000, 2 for 25.
  const std::string longer = "1785714286\r\n";
  const std::string shorter = "2\r\n";
  EXPECT_EQ(ReadFile(kOutputFile), shorter + longer.substr(shorter.size()));
}

// SIGINT and SIGTERM arriving together, as from a terminal's hangup and a
// Ctrl-C at once: both pending while blocked inside the read, then let in
// at one stroke. SIGINT, the lower, is taken first; its handler runs with
// every signal blocked, so the run ends with 255 and SIGTERM never gets to
// end it first.
ssize_t ReadThenInterruptedAndTerminated(int fd, void* buffer, size_t count) {
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  if (::sigprocmask(SIG_BLOCK, &both, nullptr) != 0 || ::kill(::getpid(), SIGTERM) != 0 ||
      ::raise(SIGINT) != 0 || ::sigprocmask(SIG_UNBLOCK, &both, nullptr) != 0)
    return -1;
  return platform::RealSystemCalls().read(fd, buffer, count);
}

// Whether this system, too, takes the lower of two pending signals first,
// asked of a child that does nothing else: Linux does, but qemu-riscv64
// delivers SIGTERM before SIGINT, so the case above cannot be made there.
extern "C" void EndOnInterrupt(int) {
  ::_exit(0);
}

bool LowerPendingSignalComesFirst() {
  const pid_t child = ::fork();
  if (child < 0) return true;
  if (child == 0) {
    struct sigaction interrupt {};
    interrupt.sa_handler = EndOnInterrupt;
    sigfillset(&interrupt.sa_mask);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    if (::sigaction(SIGINT, &interrupt, nullptr) != 0 ||
        ::sigprocmask(SIG_BLOCK, &both, nullptr) != 0 || ::kill(::getpid(), SIGTERM) != 0 ||
        ::raise(SIGINT) != 0 || ::sigprocmask(SIG_UNBLOCK, &both, nullptr) != 0)
      ::_exit(2);
    ::_exit(1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return true;
  return !(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(FaultCases, TheInterruptHandlerRunsWithEverySignalBlocked) {
  if (!LowerPendingSignalComesFirst())
    GTEST_SKIP() << "this system takes a pending SIGTERM before a pending SIGINT (qemu-riscv64 "
                    "does; Linux takes the lower first), so the two cannot be made to race";
  ScratchFolder folder;
  WriteFile(kInputFile, "25\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    ::alarm(20);
    platform::Sys().read = ReadThenInterruptedAndTerminated;
    ::_exit(RunProgram());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(FaultCases, ReportGoesOutWholeOrNotAtAll) {
  struct Case {
    Fault fault;
    std::string console;
  };
  const Case cases[] = {
      {{0, true}, Report(2, at::kOpenInput)},  // pieces, each short
      {{EINTR}, Report(2, at::kOpenInput)},
      {{EIO}, ""},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.error);
    const RunResult run =
        RunWith({{Mask(Syscall::kConsole), 1, c.fault.error == EINTR ? 1 : kForever, c.fault}});
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.status, 2);
  }
}

// The kernel's own answers for the states the open of the input can meet.
TEST(FaultCases, FolderStatesOnOpen) {
  struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> setup;
    std::string report;
    int folder_stats;
  };
  const Case cases[] = {
      {"missing input", [](const ScratchFolder&) {}, Report(2, at::kOpenInput), 1},
      {"current folder removed",
       [](const ScratchFolder& f) { ASSERT_EQ(::rmdir(f.path().c_str()), 0); },
       Report(3, at::kOpenInput), 1},
      {"folder as input", [](const ScratchFolder&) { ASSERT_EQ(::mkdir(kInputFile, 0755), 0); },
       Report(5, at::kOpenInput), 0},
      {"folder as output",
       [](const ScratchFolder&) {
         WriteFile(kInputFile, "7\r\n");
         ASSERT_EQ(::mkdir(kOutputFile, 0755), 0);
       },
       Report(5, at::kCreateOutput), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.setup(folder);
    const RunResult run = RunWith({});
    EXPECT_EQ(run.console, c.report) << Describe(run.events);
    EXPECT_EQ(run.CountOf(kStatFolder), c.folder_stats);
    // A folder opened as the input is given back at once, and not read.
    EXPECT_EQ(run.CountOf(Syscall::kCloseInput), run.InputsOpened());
  }
}

// What the child of the terminal case tells its parent by its status.
enum TerminalOutcome : int {
  kAsItShould = 0,
  kNoSession = 10,     // setsid failed
  kHadTerminal = 11,   // a controlling terminal before the run
  kRunFailed = 12,     // the run did not end with 0
  kTookTerminal = 13,  // the run made the input its controlling terminal
  kOddLook = 14,       // /dev/tty failed other than with ENXIO
};

const char* OutcomeName(int status) {
  switch (status) {
    case kAsItShould:
      return "no controlling terminal after the run";
    case kNoSession:
      return "setsid failed";
    case kHadTerminal:
      return "a controlling terminal before the run";
    case kRunFailed:
      return "the run failed";
    case kTookTerminal:
      return "the input became the controlling terminal";
    case kOddLook:
      return "/dev/tty failed other than with ENXIO";
    default:
      return "unknown";
  }
}

// /dev/tty is the calling process's controlling terminal; ENXIO says it
// has none.
int LookForTerminal(int when_found) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty >= 0) {
    ::close(tty);
    return when_found;
  }
  return errno == ENXIO ? kAsItShould : kOddLook;
}

// In a session of its own, which has no controlling terminal, the run
// opens the terminal that tavlen.in names.
int RunInNewSession() {
  // A run that blocks for ever ends by the alarm, as a failure.
  ::alarm(20);
  if (::setsid() < 0) return kNoSession;
  if (const int before = LookForTerminal(kHadTerminal); before != kAsItShould) return before;
  if (RunProgram() != 0) return kRunFailed;
  return LookForTerminal(kTookTerminal);
}

// A session leader with no controlling terminal (a service, a job started
// with setsid) whose tavlen.in is a terminal: opening it must not make it
// the process's controlling terminal, which would let a hang-up or a key
// typed there end the run.
TEST(FaultCases, ATerminalAsInputDoesNotBecomeTheControllingTerminal) {
  ScratchFolder folder;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal to be had: " << std::strerror(errno);
  const std::unique_ptr<const int, void (*)(const int*)> release(
      &master, [](const int* fd) { ::close(*fd); });
  ASSERT_EQ(::grantpt(master), 0) << std::strerror(errno);
  ASSERT_EQ(::unlockpt(master), 0) << std::strerror(errno);
  const char* terminal = ::ptsname(master);
  ASSERT_NE(terminal, nullptr);
  std::filesystem::create_symlink(terminal, kInputFile);
  // What a user types there: the number, Enter, and Ctrl-D, the end of the
  // input.
  constexpr char kTyped[] = "25\r\n\x04";
  ASSERT_EQ(::write(master, kTyped, sizeof kTyped - 1), static_cast<ssize_t>(sizeof kTyped - 1));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) ::_exit(RunInNewSession());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the run ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kAsItShould) << OutcomeName(WEXITSTATUS(status));
  EXPECT_EQ(ReadFile(kOutputFile), "2\r\n");  // the tally for 25
}

}  // namespace
}  // namespace tavlen::fault
