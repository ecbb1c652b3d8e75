// SPDX-License-Identifier: MIT
// The seam between the POSIX platform layer and the kernel. Every file,
// console and signal-disposition call that layer makes goes through this
// table, so a test can replace any entry and make any single call fail with
// the errno it chooses. Two calls bypass it on purpose: the interrupt
// handler's (it may run while a test's bookkeeping is mid-way, so it calls
// only the async-signal-safe sigaction and _exit directly), and the _exit
// that ends the process, which nothing survives to observe.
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
