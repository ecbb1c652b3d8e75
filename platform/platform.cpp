#include "platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/syscalls.h"

namespace tavlen::platform {
namespace {

int RealOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

constexpr SystemCalls kReal = {
    RealOpen, ::fstat, ::stat, ::read, ::write, ::close, ::sigaction,
};

SystemCalls live = kReal;

// Which service failed decides the number for some errno values, the way the
// original system told "file not found" from "path not found".
enum class Service { kOpenRead, kCreate, kRead, kWrite, kClose };

// Linux reports a removed current folder as a missing file; the original
// system called that a missing path.
bool CurrentFolderIsGone() {
  struct stat st {};
  if (live.stat(".", &st) != 0) return errno == ENOENT;
  return st.st_nlink == 0;
}

constexpr ErrorNumber kFileNotFound = 2;
constexpr ErrorNumber kPathNotFound = 3;
constexpr ErrorNumber kTooManyOpenFiles = 4;
constexpr ErrorNumber kAccessDenied = 5;
constexpr ErrorNumber kInvalidHandle = 6;
constexpr ErrorNumber kNoMemory = 8;
constexpr ErrorNumber kDiskFull = 101;
constexpr ErrorNumber kWriteProtected = 150;
constexpr ErrorNumber kDriveNotReady = 152;
constexpr ErrorNumber kWriteFault = 160;
constexpr ErrorNumber kReadFault = 161;
constexpr ErrorNumber kGeneralFailure = 162;

ErrorNumber NumberFor(Service service, int error) {
  switch (error) {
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
      // The original create call had no disk-full answer, only "denied".
      if (service == Service::kCreate) return kAccessDenied;
      return service == Service::kWrite ? kDiskFull : kGeneralFailure;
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
      return service == Service::kWrite || service == Service::kClose ? kWriteFault
                                                                      : kGeneralFailure;
    case EPIPE:
      return service == Service::kWrite || service == Service::kClose ? kWriteFault
                                                                      : kGeneralFailure;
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
  return 0;
}

template <typename Call>
ErrorNumber Transfer(Service service, std::size_t& done, Call call) {
  const ssize_t n = RetryOnInterrupt(call);
  if (n < 0) {
    done = 0;
    return NumberFor(service, errno);
  }
  done = static_cast<std::size_t>(n);
  return 0;
}

struct sigaction previous_interrupt;
bool interrupt_installed = false;

void RestoreInterrupt() {
  if (!interrupt_installed) return;
  live.sigaction(SIGINT, &previous_interrupt, nullptr);
  interrupt_installed = false;
}

// Only async-signal-safe calls here: sigaction and _exit.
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
  Handle fd = -1;
  if (const ErrorNumber e = OpenFile(name, O_RDONLY | O_NOCTTY | O_CLOEXEC, Service::kOpenRead, fd))
    return e;
  // open(2) succeeds on a folder for reading; the original system refused.
  struct stat st {};
  ErrorNumber e = 0;
  if (live.fstat(fd, &st) != 0)
    e = NumberFor(Service::kOpenRead, errno);
  else if (S_ISDIR(st.st_mode))
    e = kAccessDenied;
  if (e != 0) {
    live.close(fd);
    return e;
  }
  handle = fd;
  return 0;
}

ErrorNumber CreateOrTruncate(const char* name, Handle& handle) {
  return OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, Service::kCreate,
                  handle);
}

ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  return Transfer(Service::kRead, got, [&] { return live.read(handle, buffer, count); });
}

ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  return Transfer(Service::kWrite, written, [&] { return live.write(handle, buffer, count); });
}

ErrorNumber CloseHandle(Handle handle) {
  // Never retried: Linux releases the descriptor even when close reports
  // EINTR, and a second close could release a descriptor reused meanwhile.
  if (live.close(handle) != 0) return NumberFor(Service::kClose, errno);
  return 0;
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

  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigfillset(&interrupt.sa_mask);
  if (live.sigaction(SIGINT, &interrupt, &previous_interrupt) == 0) interrupt_installed = true;
}

void RestoreHandlers() {
  RestoreInterrupt();
}

void Terminate(std::uint8_t status) {
  _exit(status);
}

}  // namespace tavlen::platform
