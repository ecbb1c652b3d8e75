// SPDX-License-Identifier: MIT
// tavlen: reads N from tavlen.in, writes the count for N to tavlen.out.
// Arguments and standard input are ignored.
#include "platform/platform.h"
#include "solver/run.h"

int main() {
  tavlen::platform::Terminate(tavlen::RunProgram());
}
