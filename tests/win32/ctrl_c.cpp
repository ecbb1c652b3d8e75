// SPDX-License-Identifier: MIT
// The system handles a Ctrl-C on a thread of its own in each process of the
// console, its control routine, and nothing tells a process that the
// routine has run when no handler of its own is called: the handling the
// process started with may be to ignore it. Wine's routine first raises
// DBG_CONTROL_C for a debugger, as Windows' does for a process being
// debugged, then, with no debugger, goes on to the handlers (or to nothing,
// when Ctrl-C is ignored). A vectored exception handler sees that exception
// on the routine's thread, before any handler runs; the routine is over when
// that thread ends. So the wait follows the system's own steps, not a clock.
#include "tests/win32/ctrl_c.h"

#include <windows.h>

namespace tavlen::tests {
namespace {

// Far beyond the few milliseconds the system takes: only a Ctrl-C that
// never comes to this process runs into it.
constexpr DWORD kLimit = 60'000;

HANDLE began = nullptr;    // set once the control routine has started
HANDLE routine = nullptr;  // that routine's thread

LONG WINAPI SeeTheControlRoutine(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == static_cast<DWORD>(DBG_CONTROL_C) &&
      routine == nullptr &&
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &routine,
                      SYNCHRONIZE, FALSE, 0))
    SetEvent(began);
  // The routine itself catches it, as when no debugger is there.
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool CtrlCOutlived() {
  began = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  void* const watch = AddVectoredExceptionHandler(1, SeeTheControlRoutine);
  const bool outlived = began != nullptr && watch != nullptr &&
                        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) &&
                        WaitForSingleObject(began, kLimit) == WAIT_OBJECT_0 &&
                        WaitForSingleObject(routine, kLimit) == WAIT_OBJECT_0;
  if (watch != nullptr) RemoveVectoredExceptionHandler(watch);
  if (routine != nullptr) CloseHandle(routine);
  if (began != nullptr) CloseHandle(began);
  return outlived;
}

}  // namespace tavlen::tests
