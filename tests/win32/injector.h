// SPDX-License-Identifier: MIT
// The Win32 seam's own calls, in the injector's platform slots; and what
// the Win32 injector keeps beyond the shared bookkeeping: the console
// control handler the program registered and the status it asked
// ExitProcess for. Windows' own tests reach them through Injector::platform().
#pragma once

#include "tests/fault/injector.h"

namespace tavlen::fault {

inline constexpr Syscall kStdHandle = Syscall::kPlatform1;  // GetStdHandle for standard output
inline constexpr Syscall kCtrlHandler =
    Syscall::kPlatform2;  // SetConsoleCtrlHandler, the program's handler

struct PlatformState {
  int (*handler)(unsigned long) = nullptr;
  long exit_status = -1;

  // Calls the console control handler the program last registered, as
  // Windows would on its own thread, and returns what it returned; false
  // when none was ever registered.
  bool SendControlEvent(unsigned long event) const;
  // True when the program's handler was still registered with Windows;
  // takes it out if so.
  bool TakeBackHandler() const;
};

}  // namespace tavlen::fault
