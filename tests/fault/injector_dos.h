// SPDX-License-Identifier: MIT
// What the DOS injector keeps beyond the shared bookkeeping: the stand-in
// DOS that serves the calls it lets through and fails the ones it answers.
// DOS's own tests reach it through Injector::platform(), to make Ctrl-C
// happen or to read the vectors past the seam.
#pragma once

#include "tests/dos/fake_dos.h"
#include "tests/fault/injector.h"

namespace tavlen::fault {

struct PlatformState {
  dos_test::FakeDos dos;
};

}  // namespace tavlen::fault
