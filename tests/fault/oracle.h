// SPDX-License-Identifier: MIT
// What a failed call must give, written out by hand for each platform, row
// by row like the README's table, and kept apart from the product's own
// mapping: a wrong row in the product then shows as a disagreement instead
// of agreeing with itself.
#pragma once

#include <span>

#include "platform/error_number.h"

namespace tavlen::fault {

// One system error code and the number it gives on each kind of call;
// error::kNone where that code is no failure on that call.
struct OracleRow {
  const char* name;
  int code;
  ErrorNumber open;  // the input's open, and looking at what it opened
  ErrorNumber create;
  ErrorNumber read;
  ErrorNumber write;
  ErrorNumber close_input;
  ErrorNumber close_output;
};

// Every code the platform's table names, and one it does not.
std::span<const OracleRow> OracleRows();

// The number the input's open gives for code once the current folder has
// been removed, where that differs from the row; error::kNone elsewhere.
ErrorNumber OpenNumberWithFolderGone(int code);

}  // namespace tavlen::fault
