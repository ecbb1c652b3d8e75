// SPDX-License-Identifier: MIT
// The run of a platform whose test programs link the program itself: the
// injector in its seam, and RunProgram() called in-process (in_process.cpp).
// Such a platform says, beside its cases, how a run's keyboard interrupt
// handler is looked at and held to what the run found.
#pragma once

#include <memory>

#include "tests/fault/injector.h"
#include "tests/fault/run.h"

namespace tavlen::fault {

// Taken with the injector in place, before the program runs.
std::shared_ptr<HandlerSnapshot> SnapshotHandlers(Injector& injector);

// After the run, with the injector still in place: fails the test when the
// run did not leave the handler as it found it, and puts it right, so a
// handler left behind cannot pass for the one the next run finds.
void CheckHandlersPutBack(HandlerSnapshot& snapshot, Injector& injector);

}  // namespace tavlen::fault
