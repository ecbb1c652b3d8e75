// The one seam between the program and the kernel. Every system call the
// platform layer makes goes through this table, so a test can replace any
// entry and make any single call fail with the errno it chooses.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace tavlen::platform {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*close)(int fd);
  int (*sigaction)(int signal, const struct sigaction* act, struct sigaction* old);
};

// The table in use; starts out pointing at the real calls.
SystemCalls& Sys();

// The real calls, for a test that wraps them and wants to put them back.
const SystemCalls& RealSystemCalls();

}  // namespace tavlen::platform
