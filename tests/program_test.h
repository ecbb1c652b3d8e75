// SPDX-License-Identifier: MIT
// What the end-to-end test files share: the shared table's and each
// platform's own (program_<platform>_test.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/scratch.h"

namespace tavlen::tests {

// The report line the program writes for a failure, made here the plain
// way rather than the program's.
inline std::string Report(int error, const char* location) {
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", error, location);
  return {text, length > 0 ? static_cast<std::size_t>(length) : 0};
}

// An old tavlen.out, for the cases that must leave it alone.
inline constexpr char kSentinel[] = "left from an earlier run\n";

inline void Input(const std::string& bytes) {
  WriteFile("tavlen.in", bytes);
}

}  // namespace tavlen::tests
