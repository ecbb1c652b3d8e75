// SPDX-License-Identifier: MIT
// A Ctrl-C that a program under test sends its own console, at a moment of
// its choosing, and the wait for the system to be done with it in this
// process; for the programs that tests/win32/entry_test.cpp starts.
#pragma once

namespace tavlen::tests {

// Sends Ctrl-C to every process of this process's console, and returns once
// the system has handled it here: true when the process outlived it; false
// when the system never came to it. A Ctrl-C that ends the process never
// returns.
bool CtrlCOutlived();

}  // namespace tavlen::tests
