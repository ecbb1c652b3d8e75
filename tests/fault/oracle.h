// SPDX-License-Identifier: MIT
// The shapes of what a failed call must give, and of everything else a
// platform's runs are held to, which each platform writes out by hand as
// tables (part 5 of the porting kit, tests/kit.h), kept apart from the
// product's own mapping: a wrong row in the product then shows as a
// disagreement instead of agreeing with itself.
#pragma once

#include <span>

#include "platform/error_number.h"
#include "solver/run.h"
#include "tests/expected.h"
#include "tests/fault/injector.h"

namespace tavlen::fault {
// What the manual page gives: the two files' names, the checks'
// locations, the program's own numbers, and the report line
// (tests/expected.h).
namespace at = tests::at;
namespace numbers = tests::numbers;
using tests::kInputFile;
using tests::kOutputFile;
using tests::Report;

// One system error code and the number it gives on each kind of call;
// error::kNone where that code is no failure on that call. A device row's
// code is a device fault's (Fault::device), a numbering of its own.
struct OracleRow {
  const char* name;
  int code;
  ErrorNumber open;  // the input's open, and looking at what it opened
  ErrorNumber create;
  ErrorNumber read;
  ErrorNumber write;
  ErrorNumber close_input;
  ErrorNumber close_output;
  bool device = false;
};

// The row that names a fault's code, among the device rows for a device
// fault; none for a code the table does not name. The same lookup on every
// platform, in run.cpp.
const OracleRow* RowFor(const Fault& fault);

// A code a transfer gives when a signal cut it short, which the program
// tries again at once; code 0 where the platform has none.
struct NamedCode {
  const char* name;
  int code;
};

// Hand-worked numbers for single failures, which the run is held to
// directly: one place where a mistake in the sweep's own reckoning of a
// run's number and check from the oracle's rows (Expect() in
// tests/fault/fault_test.cpp) shows.
struct HandWorkedCase {
  const char* what;
  std::vector<Rule> rules;
  int error;
  Location where;
};

// A write-out that fails and the close after it: the close has the last word,
// the number the run stops with, reported at the output's close.
struct CloseCase {
  Fault write;
  int close_error;  // 0: the close works
  int number;
};

// The call failing once, at its first time.
inline Rule Once(Syscall call, Fault fault) {
  return {Mask(call), 1, 1, fault};
}

}  // namespace tavlen::fault
