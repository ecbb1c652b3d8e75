// The whole run in-process, with single system calls made to fail through
// the seam: for the failures no real file can be made to produce here.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/syscalls.h"
#include "solver/run.h"
#include "tests/scratch.h"

namespace tavlen {
namespace {

using platform::RealSystemCalls;
using platform::Sys;

// The calls a test can make fail. Opening, fstat, reading, writing and closing go through the
// fakes below, while stat and sigaction stay the real ones.
enum class Call { kOpen, kFstat, kRead, kWrite, kClose };
enum class Target { kInput, kOutput };

// One planned failure, matched by call and target together. times is used up as matching calls
// arrive, after which they reach the system again.
struct Fault {
  Call call;
  Target target;
  int error;      // errno of the failing call; 0 for a short write
  int times = 1;  // how many calls in a row fail
};

// What the fake layer has seen and is still to do.
struct FakeState {
  std::vector<Fault> faults;
  // Filled by FakeOpen and emptied by FakeClose, so what is left after a run is what the run did
  // not close. The fakes look descriptors up with at(), which throws for one that was not opened
  // through FakeOpen.
  std::map<int, Target> open;  // descriptors the run holds
  std::string console;
  int closes = 0;
  int writes_to_input = 0;
};
// The seam takes plain function pointers, which carry no state, so the fakes reach the current
// run's state through this. It is set only while RunWith has them installed.
FakeState* fake = nullptr;

// Uses up the first matching fault that has times left and sets errno for it; true means the
// caller must report failure. A fault with error 0 gives false, since a short write is no failed
// call.
bool Inject(Call call, Target target) {
  for (Fault& f : fake->faults) {
    if (f.call == call && f.target == target && f.times > 0) {
      --f.times;
      if (f.error == 0) return false;
      errno = f.error;
      return true;
    }
  }
  return false;
}

// Every path other than the input's exact name counts as the output.
Target TargetOf(const char* path) {
  return std::strcmp(path, kInputName) == 0 ? Target::kInput : Target::kOutput;
}

int FakeOpen(const char* path, int flags, mode_t mode) {
  const Target target = TargetOf(path);
  // Counted before any fault is injected, so even an open that fails shows up if it asked for
  // write access.
  if (target == Target::kInput && (flags & O_ACCMODE) != O_RDONLY) ++fake->writes_to_input;
  if (Inject(Call::kOpen, target)) return -1;
  const int fd = RealSystemCalls().open(path, flags, mode);
  if (fd >= 0) fake->open[fd] = target;
  return fd;
}

int FakeFstat(int fd, struct stat* st) {
  if (Inject(Call::kFstat, fake->open.at(fd))) return -1;
  return RealSystemCalls().fstat(fd, st);
}

ssize_t FakeRead(int fd, void* buffer, size_t count) {
  if (Inject(Call::kRead, fake->open.at(fd))) return -1;
  return RealSystemCalls().read(fd, buffer, count);
}

ssize_t FakeWrite(int fd, const void* buffer, size_t count) {
  // Console text is captured and reported as written in full, so it needs no entry in the
  // descriptor map and no fault can hit it.
  if (fd == STDOUT_FILENO) {
    fake->console.append(static_cast<const char*>(buffer), count);
    return static_cast<ssize_t>(count);
  }
  const Target target = fake->open.at(fd);
  if (target == Target::kInput) ++fake->writes_to_input;
  // Short writes are looked for before Inject, which would use the fault up without shortening
  // anything. One byte is held back: of the 3 bytes "2\r\n", 2 are written and 2 is returned.
  for (Fault& f : fake->faults) {
    if (f.call == Call::kWrite && f.error == 0 && f.times > 0) {
      --f.times;
      return RealSystemCalls().write(fd, buffer, count - 1);
    }
  }
  if (Inject(Call::kWrite, target)) return -1;
  return RealSystemCalls().write(fd, buffer, count);
}

int FakeClose(int fd) {
  ++fake->closes;
  const Target target = fake->open.at(fd);
  // Linux releases the descriptor whatever close reports.
  fake->open.erase(fd);
  // The real close comes before Inject so that it cannot overwrite the injected errno. The
  // descriptor is thus released even when the run is told that closing failed.
  RealSystemCalls().close(fd);
  return Inject(Call::kClose, target) ? -1 : 0;
}

struct Outcome {
  int status;
  std::string console;
  std::string output;  // tavlen.out afterwards, or "(none)"
  FakeState state;
};

constexpr char kSentinel[] = "old\n";

// Does one whole run in a fresh folder with the given faults, and checks what must hold however it
// ends: the input is unchanged and was never opened for writing or written to, and the SIGINT
// handler is back.
Outcome RunWith(std::vector<Fault> faults, const std::string& input = "  25\r\n") {
  testing::ScratchFolder scratch;
  testing::WriteFile(kInputName, input);
  testing::WriteFile(kOutputName, kSentinel);
  FakeState state;
  state.faults = std::move(faults);
  // Must be set before the fakes are installed, as they use it unchecked; below, the real calls
  // return before it is cleared.
  fake = &state;
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  Sys() = {FakeOpen,  FakeFstat, RealSystemCalls().stat,     FakeRead,
           FakeWrite, FakeClose, RealSystemCalls().sigaction};
  const int status = RunProgram();
  Sys() = RealSystemCalls();
  fake = nullptr;
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "interrupt handler not put back";
  // A failure stop leaves its handle for the process end to release.
  for (const auto& [fd, target] : state.open) close(fd);
  EXPECT_EQ(testing::ReadFile(kInputName), input);
  EXPECT_EQ(state.writes_to_input, 0);
  // Braced initializers are evaluated left to right, so the console is copied before state is
  // moved from. The output is read here while the scratch folder still exists.
  return {status, state.console, testing::ReadFile(kOutputName), std::move(state)};
}

struct Case {
  const char* what;
  std::vector<Fault> faults;
  int error;
  Location where;
};

// Builds the expected line with the program's own FormatReport, so the rows below test the number
// and the location, not the layout.
std::string Report(int error, Location where) {
  return FormatReport(Failure{static_cast<std::uint16_t>(error), where});
}

TEST(Seam, EachFailureStopsAtItsCheckWithItsNumber) {
  using enum Call;
  using enum Target;
  // Rows with a write fault expect kCloseOutput, not kWriteOutput. In the last row the write's
  // ENOSPC alone would give 101, but the close's EBADF replaces it with 6.
  const Case cases[] = {
      {"too many open files", {{kOpen, kInput, EMFILE}}, 4, check::kOpenInput},
      {"system file table full", {{kOpen, kInput, ENFILE}}, 4, check::kOpenInput},
      {"permission", {{kOpen, kInput, EACCES}}, 5, check::kOpenInput},
      {"not permitted", {{kOpen, kInput, EPERM}}, 5, check::kOpenInput},
      {"name too long", {{kOpen, kInput, ENAMETOOLONG}}, 3, check::kOpenInput},
      {"no memory", {{kOpen, kInput, ENOMEM}}, 8, check::kOpenInput},
      {"no such device", {{kOpen, kInput, ENODEV}}, 152, check::kOpenInput},
      {"unexpected errno on open", {{kOpen, kInput, EINVAL}}, 162, check::kOpenInput},
      {"fstat fails", {{kFstat, kInput, EBADF}}, 6, check::kOpenInput},
      {"read fault", {{kRead, kInput, EIO}}, 161, check::kReadInput},
      {"read of a bad handle", {{kRead, kInput, EBADF}}, 6, check::kReadInput},
      {"input close fault", {{kClose, kInput, EIO}}, 160, check::kCloseInput},
      {"input close interrupted", {{kClose, kInput, EINTR}}, 162, check::kCloseInput},
      {"disk full on create", {{kOpen, kOutput, ENOSPC}}, 5, check::kCreateOutput},
      {"quota on create", {{kOpen, kOutput, EDQUOT}}, 5, check::kCreateOutput},
      {"read-only file system", {{kOpen, kOutput, EROFS}}, 150, check::kCreateOutput},
      {"drive not ready", {{kOpen, kOutput, ENXIO}}, 152, check::kCreateOutput},
      {"busy executable", {{kOpen, kOutput, ETXTBSY}}, 5, check::kCreateOutput},
      {"write fault", {{kWrite, kOutput, EIO}}, 160, check::kCloseOutput},
      {"broken pipe", {{kWrite, kOutput, EPIPE}}, 160, check::kCloseOutput},
      {"disk full", {{kWrite, kOutput, ENOSPC}}, 101, check::kCloseOutput},
      {"quota", {{kWrite, kOutput, EDQUOT}}, 101, check::kCloseOutput},
      {"file too big", {{kWrite, kOutput, EFBIG}}, 101, check::kCloseOutput},
      {"short write", {{kWrite, kOutput, 0}}, 101, check::kCloseOutput},
      {"output close fault", {{kClose, kOutput, EIO}}, 160, check::kCloseOutput},
      {"write and close both fail, close counts",
       {{kWrite, kOutput, ENOSPC}, {kClose, kOutput, EBADF}},
       6,
       check::kCloseOutput},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith(c.faults);
    EXPECT_EQ(outcome.status, c.error) << c.what;
    EXPECT_EQ(outcome.console, Report(c.error, c.where)) << c.what;
    // A stop before the output is created must leave the old file as it was.
    if (c.where.offset < check::kCreateOutput.offset) {
      EXPECT_EQ(outcome.output, kSentinel) << c.what;
    }
  }
}

TEST(Seam, InterruptedCallsAreRetriedExceptClose) {
  using enum Call;
  using enum Target;
  // The last number is how often the call fails in a row: with 3, the fourth open reaches the
  // system and the run must end as if nothing had happened.
  const std::vector<Fault> retried[] = {
      {{kOpen, kInput, EINTR, 3}},
      {{kRead, kInput, EINTR, 2}},
      {{kOpen, kOutput, EINTR}},
      {{kWrite, kOutput, EINTR, 4}},
  };
  for (const auto& faults : retried) {
    const Outcome outcome = RunWith(faults);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, "");
    EXPECT_EQ(outcome.output, "2\r\n");
  }
  // Close is the exception because the descriptor is already gone after the first call. The run
  // reports 162, yet the output is complete, as the write came before.
  const Outcome closed = RunWith({{kClose, kOutput, EINTR}});
  EXPECT_EQ(closed.status, 162);
  EXPECT_EQ(closed.state.closes, 2);  // input once, output once: no retry
  EXPECT_EQ(closed.output, "2\r\n");
}

}  // namespace
}  // namespace tavlen
