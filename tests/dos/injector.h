// SPDX-License-Identifier: MIT
// The DOS seam's own calls, in the injector's platform slots: the two
// vectors the program takes over, looked at and set; and what the DOS
// injector keeps beyond the shared bookkeeping: the stand-in DOS that
// serves the calls it lets through and fails the ones it answers.
// DOS's own tests reach it through Injector::platform(), to make Ctrl-C
// happen or to read the vectors past the seam.
#pragma once

#include "tests/dos/fake_dos.h"
#include "tests/fault/injector.h"

namespace tavlen::fault {

// int 21h function 35h for vector 23h, the keyboard interrupt's, and for
// vector 24h, the critical error's; function 25h for each.
inline constexpr Syscall kGetVector23 = Syscall::kPlatform1;
inline constexpr Syscall kGetVector24 = Syscall::kPlatform2;
inline constexpr Syscall kSetVector23 = Syscall::kPlatform3;
inline constexpr Syscall kSetVector24 = Syscall::kPlatform4;

struct PlatformState {
  dos_test::FakeDos dos;
};

}  // namespace tavlen::fault
