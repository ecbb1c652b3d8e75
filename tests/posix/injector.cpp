// SPDX-License-Identifier: MIT
// The injector on the POSIX seam: each table entry names its call by what
// it is for, asks the rules, and answers for the kernel or passes it on.
#include "tests/posix/injector.h"
#include "tests/kit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string_view>

#include "platform/posix/syscalls.h"
#include "tests/expected.h"

namespace tavlen::fault {
namespace {

const platform::SystemCalls& Real() {
  return platform::RealSystemCalls();
}

}  // namespace

// The table entries. Each one names its call, asks the rules, and either
// answers for the kernel or passes the call on; errno is set last, as the
// bookkeeping in between may touch it.
struct Wrappers {
  static int Open(const char* path, int flags, mode_t mode) {
    Injector& in = Injector::Active();
    const std::string_view name(path);
    const int access = flags & O_ACCMODE;
    Syscall call = Syscall::kStray;
    if (name == kInputFile && access == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0)
      call = Syscall::kOpenInput;
    else if (name == kOutputFile && access == O_WRONLY && (flags & O_CREAT) != 0 &&
             (flags & O_TRUNC) != 0)
      call = Syscall::kCreateOutput;
    if (const Rule* rule = in.Match(call)) {
      in.Record(call, -1, rule);
      errno = rule->fault.error;
      return -1;
    }
    const int fd = Real().open(path, flags, mode);
    const int saved = errno;
    in.Opened(call, fd);
    in.Record(call, fd, nullptr);
    errno = saved;
    return fd;
  }

  static int Fstat(int fd, struct stat* st) {
    const Syscall call = Injector::Active().HandleCall(fd, kFstatInput, Syscall::kStray);
    return Plain(call, fd, [&] { return Real().fstat(fd, st); });
  }

  static int Stat(const char* path, struct stat* st) {
    const Syscall call = std::string_view(path) == "." ? kStatFolder : Syscall::kStray;
    return Plain(call, -1, [&] { return Real().stat(path, st); });
  }

  static ssize_t Read(int fd, void* buffer, size_t count) {
    const Syscall call = Injector::Active().HandleCall(fd, Syscall::kReadInput, Syscall::kStray);
    return Plain(
        call, fd, [&] { return Real().read(fd, buffer, count); }, count);
  }

  static ssize_t Write(int fd, const void* buffer, size_t count) {
    Injector& in = Injector::Active();
    const Syscall call = fd == STDOUT_FILENO
                             ? Syscall::kConsole
                             : in.HandleCall(fd, Syscall::kStray, Syscall::kWriteOutput);
    const Injector::WritePlan plan = in.PlanWrite(call, count);
    if (plan.fails) {
      in.Record(call, fd, plan.rule, count);
      errno = plan.rule->fault.error;
      return -1;
    }
    ssize_t result = 0;
    if (call == Syscall::kConsole) {
      in.KeepConsole(buffer, plan.transfer);
      result = static_cast<ssize_t>(plan.transfer);
    } else {
      result = Real().write(fd, buffer, plan.transfer);
    }
    const int saved = errno;
    in.Record(call, fd, plan.rule, count);
    errno = saved;
    return result;
  }

  // Linux releases the descriptor whatever close reports, so the real close
  // always happens and a failure is only what the caller is told.
  static int Close(int fd) {
    Injector& in = Injector::Active();
    const Syscall call = in.HandleCall(fd, Syscall::kCloseInput, Syscall::kCloseOutput);
    const Rule* rule = in.Match(call);
    int result = Real().close(fd);
    int saved = errno;
    in.Forget(fd);
    if (rule != nullptr) {
      result = -1;
      saved = rule->fault.error;
    }
    in.Record(call, fd, rule);
    errno = saved;
    return result;
  }

  static int Sigaction(int signal, const struct sigaction* act, struct sigaction* old) {
    Syscall call = Syscall::kStray;
    if (signal == SIGPIPE) call = kSigPipe;
    if (signal == SIGXFSZ) call = kSigFileSize;
    if (signal == SIGINT) call = kSigInterrupt;
    return Plain(call, -1, [&] { return Real().sigaction(signal, act, old); });
  }

  // A call that either fails outright or goes through unchanged; asked is
  // the bytes a read asks for.
  template <typename Through>
  static auto Plain(Syscall call, int fd, Through through, std::size_t asked = 0)
      -> decltype(through()) {
    Injector& in = Injector::Active();
    if (const Rule* rule = in.Match(call)) {
      in.Record(call, fd, rule, asked);
      errno = rule->fault.error;
      return decltype(through())(-1);
    }
    const auto result = through();
    const int saved = errno;
    in.Record(call, fd, nullptr, asked);
    errno = saved;
    return result;
  }
};

const char* PlatformSyscallName(Syscall call) {
  switch (call) {
    case kFstatInput:
      return "fstat input";
    case kStatFolder:
      return "stat folder";
    case kSigPipe:
      return "sigaction SIGPIPE";
    case kSigFileSize:
      return "sigaction SIGXFSZ";
    case kSigInterrupt:
      return "sigaction SIGINT";
    default:
      return nullptr;
  }
}

std::span<const PlatformFileCall> PlatformFileCalls() {
  static constexpr PlatformFileCall kCalls[] = {
      {kFstatInput, FileRole::kChecksInput},
      {kStatFolder, FileRole::kLooksAtFolder},
  };
  return kCalls;
}

// Nothing beyond the shared bookkeeping: the signal dispositions are the
// kernel's to tell, and the tests ask it.
struct PlatformState {};

void InstallWrappers(Injector& injector) {
  injector.platform_ = std::make_shared<PlatformState>();
  platform::Sys() = {Wrappers::Open,  Wrappers::Fstat, Wrappers::Stat,     Wrappers::Read,
                     Wrappers::Write, Wrappers::Close, Wrappers::Sigaction};
}

void RemoveWrappers(Injector& injector) {
  platform::Sys() = Real();
  // A failed run leaves its handle open on purpose; the process would
  // release it at its end, so the test does that here.
  if (injector.input_fd_ >= 0) Real().close(injector.input_fd_);
  if (injector.output_fd_ >= 0) Real().close(injector.output_fd_);
}

}  // namespace tavlen::fault
