// SPDX-License-Identifier: MIT
// The injector on the POSIX seam: each table entry names its call by what
// it is for, asks the rules, and answers for the kernel or passes it on.
#include "tests/fault/injector.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/posix/syscalls.h"
#include "solver/run.h"

namespace tavlen::fault {
namespace {

Injector* active = nullptr;

const platform::SystemCalls& Real() {
  return platform::RealSystemCalls();
}

}  // namespace

// The table entries. Each one names its call, asks the rules, and either
// answers for the kernel or passes the call on; errno is set last, as the
// bookkeeping in between may touch it.
struct Wrappers {
  static int Open(const char* path, int flags, mode_t mode) {
    Injector& in = *active;
    const std::string_view name(path);
    const int access = flags & O_ACCMODE;
    Call call = Call::kStray;
    if (name == kInputName && access == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0)
      call = Call::kOpenInput;
    else if (name == kOutputName && access == O_WRONLY && (flags & O_CREAT) != 0 &&
             (flags & O_TRUNC) != 0)
      call = Call::kCreateOutput;
    if (const Rule* rule = in.Match(call)) {
      in.Record(call, -1, rule);
      errno = rule->fault.error;
      return -1;
    }
    const int fd = Real().open(path, flags, mode);
    const int saved = errno;
    if (fd >= 0 && call == Call::kOpenInput) in.input_fd_ = fd;
    if (fd >= 0 && call == Call::kCreateOutput) in.output_fd_ = fd;
    in.Record(call, fd, nullptr);
    errno = saved;
    return fd;
  }

  static int Fstat(int fd, struct stat* st) {
    Injector& in = *active;
    const Call call = fd >= 0 && fd == in.input_fd_ ? Call::kFstatInput : Call::kStray;
    return Plain(call, fd, [&] { return Real().fstat(fd, st); });
  }

  static int Stat(const char* path, struct stat* st) {
    const Call call = std::string_view(path) == "." ? Call::kStatFolder : Call::kStray;
    return Plain(call, -1, [&] { return Real().stat(path, st); });
  }

  static ssize_t Read(int fd, void* buffer, size_t count) {
    Injector& in = *active;
    const Call call = fd >= 0 && fd == in.input_fd_ ? Call::kReadInput : Call::kStray;
    return Plain(call, fd, [&] { return Real().read(fd, buffer, count); });
  }

  static ssize_t Write(int fd, const void* buffer, size_t count) {
    Injector& in = *active;
    Call call = Call::kStray;
    if (fd == STDOUT_FILENO)
      call = Call::kConsole;
    else if (fd >= 0 && fd == in.output_fd_)
      call = Call::kWriteOutput;
    const Rule* rule = in.Match(call);
    if (rule != nullptr && rule->fault.short_write && ShortCount(count) == count) rule = nullptr;
    if (rule != nullptr && !rule->fault.short_write) {
      in.Record(call, fd, rule);
      errno = rule->fault.error;
      return -1;
    }
    const size_t transfer = rule != nullptr ? ShortCount(count) : count;
    ssize_t result = 0;
    if (call == Call::kConsole) {
      in.console_.append(static_cast<const char*>(buffer), transfer);
      result = static_cast<ssize_t>(transfer);
    } else {
      result = Real().write(fd, buffer, transfer);
    }
    const int saved = errno;
    in.Record(call, fd, rule);
    errno = saved;
    return result;
  }

  // Linux releases the descriptor whatever close reports, so the real close
  // always happens and a failure is only what the caller is told.
  static int Close(int fd) {
    Injector& in = *active;
    Call call = Call::kStray;
    if (fd >= 0 && fd == in.input_fd_) call = Call::kCloseInput;
    if (fd >= 0 && fd == in.output_fd_) call = Call::kCloseOutput;
    const Rule* rule = in.Match(call);
    int result = Real().close(fd);
    int saved = errno;
    if (call == Call::kCloseInput) in.input_fd_ = -1;
    if (call == Call::kCloseOutput) in.output_fd_ = -1;
    if (rule != nullptr) {
      result = -1;
      saved = rule->fault.error;
    }
    in.Record(call, fd, rule);
    errno = saved;
    return result;
  }

  static int Sigaction(int signal, const struct sigaction* act, struct sigaction* old) {
    Call call = Call::kStray;
    if (signal == SIGPIPE) call = Call::kSigPipe;
    if (signal == SIGXFSZ) call = Call::kSigFileSize;
    if (signal == SIGINT) call = Call::kSigInterrupt;
    return Plain(call, -1, [&] { return Real().sigaction(signal, act, old); });
  }

  // A call that either fails outright or goes through unchanged.
  template <typename Through>
  static auto Plain(Call call, int fd, Through through) -> decltype(through()) {
    Injector& in = *active;
    if (const Rule* rule = in.Match(call)) {
      in.Record(call, fd, rule);
      errno = rule->fault.error;
      return decltype(through())(-1);
    }
    const auto result = through();
    const int saved = errno;
    in.Record(call, fd, nullptr);
    errno = saved;
    return result;
  }
};

Injector::Injector(std::vector<Rule> rules) : rules_(std::move(rules)), seen_(rules_.size(), 0) {
  if (active != nullptr) std::abort();
  active = this;
  platform::Sys() = {Wrappers::Open,  Wrappers::Fstat, Wrappers::Stat,     Wrappers::Read,
                     Wrappers::Write, Wrappers::Close, Wrappers::Sigaction};
}

Injector::~Injector() {
  platform::Sys() = Real();
  // A failed run leaves its handle open on purpose; the process would
  // release it at its end, so the test does that here.
  if (input_fd_ >= 0) Real().close(input_fd_);
  if (output_fd_ >= 0) Real().close(output_fd_);
  active = nullptr;
}

}  // namespace tavlen::fault
