// SPDX-License-Identifier: MIT
// The fault sweep's run for the tests of a build's own platform, whose test
// programs link the program: RunProgram() in this process, with the
// injector in the seam, and the handler held to what the run found
// (tests/kit.h, part 6).
#include <utility>
#include <vector>

#include "solver/run.h"
#include "tests/fault/run.h"
#include "tests/kit.h"

namespace tavlen::fault {

RunResult RunProgramUnder(std::vector<Rule> rules) {
  RunResult run;
  Injector injector(std::move(rules));
  run.handlers = SnapshotHandlers(injector);
  run.status = RunProgram();
  run.fired = injector.Fired();
  run.events = injector.events();
  run.console = injector.console();
  // Checked for every run.
  CheckHandlersPutBack(*run.handlers, injector);
  return run;
}

}  // namespace tavlen::fault
