// SPDX-License-Identifier: MIT
// What a failed call must give, and everything else a platform's runs are
// held to, written out by hand for each platform as tables in
// tests/<platform>/oracle.cpp, row by row like the README's table, and kept apart
// from the product's own mapping: a wrong row in the product then shows as
// a disagreement instead of agreeing with itself.
#pragma once

#include <span>

#include "platform/error_number.h"
#include "solver/run.h"
#include "tests/fault/injector.h"

namespace tavlen::fault {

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

// Every code the platform's table names, and one it does not.
std::span<const OracleRow> OracleRows();

// The row that names a fault's code, among the device rows for a device
// fault; none for a code the table does not name. The same lookup on every
// platform, in run.cpp.
const OracleRow* RowFor(const Fault& fault);

// The number the input's open gives for code once the current folder has
// been removed, where that differs from the row; error::kNone elsewhere.
ErrorNumber OpenNumberWithFolderGone(int code);

// A code a transfer gives when a signal cut it short, which the program
// tries again at once; code 0 where the platform has none.
struct NamedCode {
  const char* name;
  int code;
};
NamedCode InterruptedCode();

// The calls that put the keyboard interrupt's handler in or take it out.
CallMask HandlerCalls();

// Every call of a clean run of the fixture, in order.
std::span<const Syscall> CleanRunCalls();

// Hand-worked numbers for single failures, beside the sweep's own reckoning:
// one place where a wrong row of the table would show without the oracle.
struct HandWorkedCase {
  const char* what;
  std::vector<Rule> rules;
  int error;
  Location where;
};
std::span<const HandWorkedCase> HandWorkedCases();

// A write-out that fails and the close after it: the close has the last word.
struct CloseCase {
  Fault write;
  int close_error;  // 0: the close works
  const char* report;
};
std::span<const CloseCase> CloseAfterWriteCases();

// The call failing once, at its first time.
inline Rule Once(Syscall call, Fault fault) {
  return {Mask(call), 1, 1, fault};
}

}  // namespace tavlen::fault
