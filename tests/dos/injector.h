// SPDX-License-Identifier: MIT
// The DOS seam's own calls, in the injector's platform slots: the two
// vectors the program takes over, looked at and set, and the start-up's
// question for DOS's version. DOS's fault sweep runs
// tavlen.com itself on the emulated PC of emulator.h: the injector watches
// every int 21h call the image makes, names it by its function and by the
// name or handle it is given, and has the DOS model fail the calls its
// rules answer (injector.cpp); the sweep's run is in cases.cpp.
#pragma once

#include "tests/dos/emulator.h"
#include "tests/fault/injector.h"

namespace tavlen::fault {

// int 21h function 35h for vector 23h, the keyboard interrupt's, and for
// vector 24h, the critical error's; function 25h for each.
inline constexpr Syscall kGetVector23 = Syscall::kPlatform1;
inline constexpr Syscall kGetVector24 = Syscall::kPlatform2;
inline constexpr Syscall kSetVector23 = Syscall::kPlatform3;
inline constexpr Syscall kSetVector24 = Syscall::kPlatform4;
// int 21h function 30h with AL = 0, as DOS 1, which lacks it, needs it.
inline constexpr Syscall kGetVersion = Syscall::kPlatform5;

// Nothing beyond the shared bookkeeping: the program runs on the emulated
// PC, which keeps the rest.
struct PlatformState {};

// tavlen.com, as the build made it (TAVLEN_DOS_COM), run once on the
// emulated PC in the current folder, the injector watching its calls; and
// whether the image is there to run.
dos_test::PcOutcome RunImageUnder(Injector& injector);
bool ImageIsThere();

}  // namespace tavlen::fault
