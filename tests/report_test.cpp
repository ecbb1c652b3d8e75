// SPDX-License-Identifier: MIT
// The report line, byte for byte: the number in at least three digits, the
// location in two groups of four uppercase hexadecimal digits, CR LF.
#include <string_view>

#include <gtest/gtest.h>

#include "solver/run.h"

namespace tavlen {
namespace {

TEST(FormatReport, PadsTheNumberAndSpellsTheLocationInHex) {
  struct Case {
    ErrorNumber error;
    Location where;
    std::string_view line;
  };
  const Case cases[] = {
      {2, {0x0000, 0x0010}, "Runtime error 002 at 0000:0010.\r\n"},
      {0, {0x0000, 0x0000}, "Runtime error 000 at 0000:0000.\r\n"},
      {9, {0x0000, 0x0009}, "Runtime error 009 at 0000:0009.\r\n"},
      {10, {0x0001, 0x000A}, "Runtime error 010 at 0001:000A.\r\n"},
      {99, {0x0010, 0x00FF}, "Runtime error 099 at 0010:00FF.\r\n"},
      {100, {0x0100, 0x0ABC}, "Runtime error 100 at 0100:0ABC.\r\n"},
      {106, {0x1000, 0xBEEF}, "Runtime error 106 at 1000:BEEF.\r\n"},
      {255, {0xFFFF, 0xFFFF}, "Runtime error 255 at FFFF:FFFF.\r\n"},
      {999, {0x0A0B, 0xC0D0}, "Runtime error 999 at 0A0B:C0D0.\r\n"},
      // An error number has no fixed width: more digits only when it needs them.
      {1000, {0x1234, 0x5678}, "Runtime error 1000 at 1234:5678.\r\n"},
      {65535, {0xDEAD, 0x00F0}, "Runtime error 65535 at DEAD:00F0.\r\n"},
  };
  for (const Case& c : cases) {
    const ReportLine report = FormatReport({c.error, c.where});
    EXPECT_EQ(report.length, c.line.size()) << c.line;
    EXPECT_EQ(report.View(), c.line);
  }
}

TEST(FormatReport, NamesEachCheckByItsOwnLocation) {
  struct Case {
    Location where;
    std::string_view line;
  };
  const Case cases[] = {
      {check::kOpenInput, "Runtime error 002 at 0000:0010.\r\n"},
      {check::kReadInput, "Runtime error 002 at 0000:0024.\r\n"},
      {check::kCloseInput, "Runtime error 002 at 0000:0032.\r\n"},
      {check::kCreateOutput, "Runtime error 002 at 0000:004E.\r\n"},
      {check::kWriteOutput, "Runtime error 002 at 0000:0066.\r\n"},
      {check::kCloseOutput, "Runtime error 002 at 0000:0073.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReport({2, c.where}).View(), c.line);
}

}  // namespace
}  // namespace tavlen
