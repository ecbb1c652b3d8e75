// SPDX-License-Identifier: MIT
// The differential reader's input served from memory through the Win32
// seam: CreateFileA, ReadFile and CloseHandle of "tavlen.in".
#include <cstdint>
#include <cstring>

#include "fuzz/differential_seam.h"
#include "platform/win32/syscalls.h"

namespace tavlen::differential {
namespace {

// What the calls were before the text took them over.
platform::SystemCalls saved{};

// A handle value no real object of this process has.
const HANDLE kMemoryHandle = reinterpret_cast<HANDLE>(std::intptr_t{0x7150});

HANDLE WINAPI MemoryCreateFile(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                               DWORD disposition, DWORD, HANDLE) {
  if (std::strcmp(name, "tavlen.in") != 0 || access != GENERIC_READ ||
      disposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  Rewind();
  return kMemoryHandle;
}

BOOL WINAPI MemoryReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED) {
  if (handle != kMemoryHandle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *got = static_cast<DWORD>(Deliver(buffer, count));
  return TRUE;
}

BOOL WINAPI MemoryCloseHandle(HANDLE handle) {
  if (handle != kMemoryHandle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void ServeFromMemory() {
  platform::SystemCalls& sys = platform::Sys();
  saved = sys;
  sys.CreateFileA = MemoryCreateFile;
  sys.ReadFile = MemoryReadFile;
  sys.CloseHandle = MemoryCloseHandle;
}

void ServeFromTheSystem() {
  platform::Sys() = saved;
}

}  // namespace tavlen::differential
