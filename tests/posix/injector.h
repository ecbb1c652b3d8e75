// SPDX-License-Identifier: MIT
// The POSIX seam's own calls, in the injector's platform slots: the look at
// the input once it is open, the look at the current folder that tells a
// missing file from a missing path, and the three signal dispositions.
#pragma once

#include "tests/fault/injector.h"

namespace tavlen::fault {

inline constexpr Syscall kFstatInput = Syscall::kPlatform1;    // fstat of the input handle
inline constexpr Syscall kStatFolder = Syscall::kPlatform2;    // stat of the current folder
inline constexpr Syscall kSigPipe = Syscall::kPlatform3;       // sigaction for SIGPIPE
inline constexpr Syscall kSigFileSize = Syscall::kPlatform4;   // sigaction for SIGXFSZ
inline constexpr Syscall kSigInterrupt = Syscall::kPlatform5;  // sigaction for SIGINT

}  // namespace tavlen::fault
