// SPDX-License-Identifier: MIT
// The fault sweep's run for a platform whose test programs link the
// program: RunProgram() in this process, with the injector in the seam.
#include "tests/fault/in_process.h"

#include "solver/run.h"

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
