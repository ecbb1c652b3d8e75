// SPDX-License-Identifier: MIT
// The differential reader's input served from memory through the POSIX
// seam: open, fstat, read and close of "tavlen.in".
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fuzz/differential_seam.h"
#include "platform/posix/syscalls.h"

namespace tavlen::differential {
namespace {

// What the calls were before the text took them over.
platform::SystemCalls saved{};

// A descriptor no real file of this process has.
constexpr int kMemoryFd = 1000;

int MemoryOpen(const char* path, int flags, mode_t) {
  if (std::strcmp(path, "tavlen.in") != 0 || (flags & O_ACCMODE) != O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  Rewind();
  return kMemoryFd;
}

int MemoryFstat(int fd, struct stat* st) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  *st = {};
  st->st_mode = S_IFREG | 0644;
  st->st_size = static_cast<off_t>(TextSize());
  return 0;
}

ssize_t MemoryRead(int fd, void* buffer, size_t count) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  return static_cast<ssize_t>(Deliver(buffer, count));
}

int MemoryClose(int fd) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

}  // namespace

void ServeFromMemory() {
  platform::SystemCalls& sys = platform::Sys();
  saved = sys;
  sys.open = MemoryOpen;
  sys.fstat = MemoryFstat;
  sys.read = MemoryRead;
  sys.close = MemoryClose;
}

void ServeFromTheSystem() {
  platform::Sys() = saved;
}

}  // namespace tavlen::differential
