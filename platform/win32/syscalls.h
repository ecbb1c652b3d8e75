// SPDX-License-Identifier: MIT
// The seam between the Win32 platform layer and the system. Every file,
// console and control-handler call that layer makes goes through this
// table, so a test can replace any entry and make any single call fail with
// the code it chooses (a stand-in sets it with SetLastError, as the real
// call does). GetLastError itself is read directly, and the ExitProcess that
// ends a finished run bypasses the table: nothing survives it to observe.
// The console control handler uses the table: Windows runs it on a thread
// of its own, not in the middle of another call, so it may.
#pragma once

#include <windows.h>

namespace tavlen::platform {

struct SystemCalls {
  HANDLE(WINAPI* CreateFileA)
  (LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
   DWORD attributes, HANDLE model);
  BOOL(WINAPI* ReadFile)
  (HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED overlapped);
  BOOL(WINAPI* WriteFile)
  (HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);
  HANDLE(WINAPI* GetStdHandle)(DWORD which);
  BOOL(WINAPI* SetConsoleCtrlHandler)(PHANDLER_ROUTINE handler, BOOL add);
  // Only the control handler ends the process through here, so that a test
  // can call the handler and see it end the run without ending itself.
  VOID(WINAPI* ExitProcess)(UINT status);
};

// The table in use; starts out pointing at the real calls.
SystemCalls& Sys();

// The real calls, for a test that wraps them and wants to put them back.
const SystemCalls& RealSystemCalls();

}  // namespace tavlen::platform
