// SPDX-License-Identifier: MIT
// The whole run: read N, count, write the tally, and the ways it ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error_number.h"

namespace tavlen {

inline constexpr char kInputName[] = "tavlen.in";
inline constexpr char kOutputName[] = "tavlen.out";

// Where a failure was found: a fixed value per check, printed as two groups
// of four hexadecimal digits so each check can be told apart in a report.
struct Location {
  std::uint16_t segment;
  std::uint16_t offset;
};

namespace check {
inline constexpr Location kOpenInput{0x0000, 0x0010};
inline constexpr Location kReadInput{0x0000, 0x0024};
inline constexpr Location kCloseInput{0x0000, 0x0032};
inline constexpr Location kCreateOutput{0x0000, 0x004E};
inline constexpr Location kWriteOutput{0x0000, 0x0066};
inline constexpr Location kCloseOutput{0x0000, 0x0073};
}  // namespace check

struct Failure {
  ErrorNumber error;
  Location where;
};

// "Runtime error 002 at 0000:0010." and CR LF, in storage of its own: the
// report is written when nothing else may be relied on, so it needs no heap.
// The number takes three digits, more only if it has more.
struct ReportLine {
  std::array<char, 40> text;
  std::size_t length;
  std::string_view View() const { return {text.data(), length}; }
};
ReportLine FormatReport(const Failure& failure);

// The program from start to just before the process ends: installs the
// handlers, runs the sequence, puts the handlers back, reports a failure.
// Returns the exit status.
std::uint8_t RunProgram();

}  // namespace tavlen
