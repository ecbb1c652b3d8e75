// SPDX-License-Identifier: MIT
// Linked into a second build of tavlen.exe, linked as tavlen.exe is (its
// entry point, start.cpp, its C runtime), for moments no launcher can hit
// from outside. TAVLEN_CTRL_C_AT in the environment says when the program
// sends its own console a Ctrl-C:
//   start-up  while the C runtime starts, before main: this file's own
//             initialisation is part of that start-up
//   report    as a failure's report goes out, on its first write to
//             standard output, through the platform's seam
// Unset, the program runs as tavlen.exe does. Before the Ctrl-C it leaves
// the file ctrl-c.sent in the current folder, and ctrl-c.outlived once the
// system has handled it without ending the process.
#include <windows.h>

#include <cstring>

#include "platform/win32/syscalls.h"
#include "tests/win32/ctrl_c.h"

namespace tavlen::tests {
namespace {

void Mark(const char* name) {
  const HANDLE file =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void CtrlC() {
  Mark("ctrl-c.sent");
  if (CtrlCOutlived()) Mark("ctrl-c.outlived");
}

bool reported = false;

BOOL WINAPI CtrlCThenWrite(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written,
                           LPOVERLAPPED overlapped) {
  if (!reported && handle == GetStdHandle(STD_OUTPUT_HANDLE)) {
    reported = true;
    CtrlC();
  }
  return platform::RealSystemCalls().WriteFile(handle, buffer, count, written, overlapped);
}

// Constructed while the C runtime starts: after the entry point, before
// main.
struct Hook {
  Hook() {
    char at[16] = {};
    if (GetEnvironmentVariableA("TAVLEN_CTRL_C_AT", at, sizeof at) >= sizeof at) return;
    if (std::strcmp(at, "start-up") == 0) CtrlC();
    if (std::strcmp(at, "report") == 0) platform::Sys().WriteFile = CtrlCThenWrite;
  }
};
const Hook hook;

}  // namespace
}  // namespace tavlen::tests
