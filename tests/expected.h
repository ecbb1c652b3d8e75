// SPDX-License-Identifier: MIT
// What every suite holds a run to, written from the manual page rather than
// taken from the program: the report line of a failure, and the older
// tavlen.out a failure before the create must leave as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tavlen::tests {

// The report line for a failure, in the manual's form
// "Runtime error NNN at SSSS:OOOO." and CR LF: the number in three decimal
// digits (more only if it has more), and the location as given, two groups
// of four hexadecimal digits such as "0000:0010".
inline std::string Report(int number, std::string_view location) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%03d", number);
  std::string line = "Runtime error ";
  line.append(digits, length > 0 ? static_cast<std::size_t>(length) : 0);
  line += " at ";
  line += location;
  line += ".\r\n";
  return line;
}

// An older tavlen.out, for the cases that must leave it alone: a line no
// run of the program writes.
inline constexpr char kSentinel[] = "an older tavlen.out\r\n";

}  // namespace tavlen::tests
