// SPDX-License-Identifier: MIT
#include "platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/syscalls.h"

namespace tavlen::platform {
namespace {

using namespace error;

int RealOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

constexpr SystemCalls kReal = {
    RealOpen, ::fstat, ::stat, ::read, ::write, ::close, ::sigaction,
};

SystemCalls live = kReal;

// The same errno can mean different things depending on the call: ENOENT
// from an open is a missing file, from a create a missing folder.
enum class Service { kOpenRead, kCreate, kRead, kWrite, kCloseInput, kCloseOutput };

// Linux reports a removed current folder as ENOENT, like a missing file;
// it is a missing path (3), not a missing file (2).
bool CurrentFolderIsGone() {
  struct stat st {};
  if (live.stat(".", &st) != 0) return errno == ENOENT;
  return st.st_nlink == 0;
}

ErrorNumber NumberFor(Service service, int code) {
  const bool closing = service == Service::kCloseInput || service == Service::kCloseOutput;
  const bool writing = service == Service::kWrite || service == Service::kCloseOutput;
  switch (code) {
    case ENOENT:
      if (service == Service::kOpenRead)
        return CurrentFolderIsGone() ? kPathNotFound : kFileNotFound;
      // Creating a file can miss only the folder it goes into.
      return service == Service::kCreate ? kPathNotFound : kGeneralFailure;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      // A create that finds no room is refused, like any other create that
      // cannot be done: 5. Once bytes are on their way the disk is full:
      // network file systems may only find that out at the close.
      if (service == Service::kCreate) return kAccessDenied;
      return writing ? kDiskFull : kGeneralFailure;
    case EFBIG:
      return service == Service::kWrite ? kDiskFull : kGeneralFailure;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNoMemory;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    case EIO:
      if (service == Service::kRead) return kReadFault;
      return writing || closing ? kWriteFault : kGeneralFailure;
    case EPIPE:
      return writing || closing ? kWriteFault : kGeneralFailure;
    default:
      return kGeneralFailure;
  }
}

// A signal we do not end on must not turn into a failed open, read or write.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

ErrorNumber OpenFile(const char* name, int flags, Service service, Handle& handle) {
  const int fd = RetryOnInterrupt([&] { return live.open(name, flags, 0666); });
  if (fd == -1) return NumberFor(service, errno);
  handle = fd;
  return kNone;
}

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

template <typename Call>
ErrorNumber Transfer(Service service, std::size_t& done, Call call) {
  const ssize_t n = RetryOnInterrupt(call);
  if (n < 0) {
    done = 0;
    return NumberFor(service, errno);
  }
  done = static_cast<std::size_t>(n);
  return kNone;
}

struct sigaction previous_interrupt;
bool interrupt_installed = false;

// The handler may run at any moment, also while a test has replaced the
// table with bookkeeping that is not async-signal-safe; so it calls the
// kernel directly, and only sigaction and _exit.
extern "C" void OnInterrupt(int) {
  ::sigaction(SIGINT, &previous_interrupt, nullptr);
  _exit(255);
}

}  // namespace

SystemCalls& Sys() {
  return live;
}
const SystemCalls& RealSystemCalls() {
  return kReal;
}

ErrorNumber OpenReadOnly(const char* name, Handle& handle) {
  Handle opened = kNoHandle;
  if (const ErrorNumber e =
          OpenFile(name, O_RDONLY | O_NOCTTY | O_CLOEXEC, Service::kOpenRead, opened))
    return e;
  // open(2) succeeds on a folder for reading, but a folder is no text file.
  const int fd = Descriptor(opened);
  struct stat st {};
  ErrorNumber e = kNone;
  if (live.fstat(fd, &st) != 0)
    e = NumberFor(Service::kOpenRead, errno);
  else if (S_ISDIR(st.st_mode))
    e = kAccessDenied;
  if (e != kNone) {
    live.close(fd);
    return e;
  }
  handle = opened;
  return kNone;
}

ErrorNumber CreateOrTruncate(const char* name, Handle& handle) {
  return OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, Service::kCreate,
                  handle);
}

ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  return Transfer(Service::kRead, got,
                  [&] { return live.read(Descriptor(handle), buffer, count); });
}

ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  return Transfer(Service::kWrite, written,
                  [&] { return live.write(Descriptor(handle), buffer, count); });
}

ErrorNumber CloseHandle(Handle handle, Use use) {
  // Never retried: Linux releases the descriptor even when close reports
  // EINTR, and a second close could release a descriptor reused meanwhile.
  if (live.close(Descriptor(handle)) != 0)
    return NumberFor(use == Use::kWriting ? Service::kCloseOutput : Service::kCloseInput, errno);
  return kNone;
}

void ConsoleWrite(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return live.write(STDOUT_FILENO, text, length); });
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void InstallHandlers() {
  // A broken pipe or the file-size limit must come back as an error number
  // from write(2), not kill the process; they stay ignored to the very end
  // so the failure report itself cannot die of them either.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  live.sigaction(SIGPIPE, &ignore, nullptr);
  live.sigaction(SIGXFSZ, &ignore, nullptr);

  // A parent that started the program with SIGINT ignored (a background job
  // of a script) has said a keyboard interrupt is not meant for it; that
  // stays so. When the look fails, the handler goes in as usual.
  if (live.sigaction(SIGINT, nullptr, &previous_interrupt) == 0 &&
      previous_interrupt.sa_handler == SIG_IGN)
    return;
  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigfillset(&interrupt.sa_mask);
  if (live.sigaction(SIGINT, &interrupt, &previous_interrupt) == 0) interrupt_installed = true;
}

void RestoreHandlers() {
  if (!interrupt_installed) return;
  live.sigaction(SIGINT, &previous_interrupt, nullptr);
  interrupt_installed = false;
}

void Terminate(std::uint8_t status) {
  _exit(status);
}

}  // namespace tavlen::platform
