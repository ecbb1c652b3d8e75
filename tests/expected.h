// SPDX-License-Identifier: MIT
// What every suite holds a run to, written from the manual page
// (man/tavlen.1.in) rather than taken from the program: the names of the
// two files, where each check reports, the error numbers that are the
// program's own, the report line of a failure, and the older tavlen.out a
// failure before the create must leave as it was. Only
// tests/report_test.cpp reads the program's own constants, to hold them and
// these to the page.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "solver/run.h"

namespace tavlen::tests {

// The two files the page lists under FILES, in the current folder: the
// input the number is read from, and the output the tally goes to.
inline constexpr char kInputFile[] = "tavlen.in";
inline constexpr char kOutputFile[] = "tavlen.out";

// The location each check reports, as the page lists them after "The
// location tells which step found the failure", in the order of the run's
// steps.
namespace at {
inline constexpr Location kOpenInput{0x0000, 0x0010};     // opening tavlen.in
inline constexpr Location kReadInput{0x0000, 0x0024};     // reading the number and its line
inline constexpr Location kCloseInput{0x0000, 0x0032};    // closing tavlen.in
inline constexpr Location kCreateOutput{0x0000, 0x004E};  // creating or cutting tavlen.out
inline constexpr Location kWriteOutput{0x0000, 0x0066};   // writing the tally and the line end
inline constexpr Location kCloseOutput{0x0000, 0x0073};   // closing tavlen.out
}  // namespace at

// The numbers the page gives for the program's own failures, beside the
// system's: fewer bytes written than asked for, an input that does not
// start with a valid number; and the first of the device faults, which a
// system reports with a code of its own: 150 plus that code.
namespace numbers {
inline constexpr ErrorNumber kShortWrite = 101;
inline constexpr ErrorNumber kNotANumber = 106;
inline constexpr ErrorNumber kDeviceFaults = 150;
}  // namespace numbers

// The report line for a failure, in the page's form
// "Runtime error NNN at SSSS:OOOO." and CR LF: the number in three decimal
// digits (more only if it has more), and the location in two groups of four
// upper-case hexadecimal digits.
inline std::string Report(int number, Location where) {
  char text[48];
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", number,
                    static_cast<unsigned>(where.segment), static_cast<unsigned>(where.offset));
  return {text, length > 0 ? static_cast<std::size_t>(length) : 0};
}

// An older tavlen.out, for the cases that must leave it alone: a line no
// run of the program writes.
inline constexpr char kSentinel[] = "an older tavlen.out\r\n";

}  // namespace tavlen::tests
