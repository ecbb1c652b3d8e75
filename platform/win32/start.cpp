// SPDX-License-Identifier: MIT
// The entry point of tavlen.exe, ahead of the C runtime's own. Until the
// program has its console control handler, a Ctrl-C meets the system's
// default handling, which ends the program with a status of its own; the
// C runtime's start-up takes a while before main runs, so the handler goes
// in here, first thing, and the run's own install then finds it in place.
// Only tavlen.exe is linked with it, and the build of it that
// tests/win32/entry_test.cpp runs; never a test that runs the program in
// its own process.
#include "platform/platform.h"

// The C runtime's entry: it sets the runtime up, calls main and ends the
// process with what main returns.
extern "C" int mainCRTStartup();

extern "C" int TavlenStart() {
  tavlen::platform::InstallHandlers();
  return mainCRTStartup();
}
