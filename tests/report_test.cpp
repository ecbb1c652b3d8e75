// SPDX-License-Identifier: MIT
// The report line, byte for byte: the number in at least three digits, the
// location in two groups of four uppercase hexadecimal digits, CR LF; and
// the location each check reports, the program's own numbers and its two
// files, as the manual page lists them.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "solver/run.h"
#include "tests/expected.h"
#include "textio/textio.h"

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

// Four hexadecimal digits, or nothing.
std::optional<std::uint16_t> Hex4(std::string_view digits) {
  std::uint16_t value = 0;
  const char* last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(digits.data(), last, value, 16);
  if (digits.size() != 4 || error != std::errc{} || end != last) return std::nullopt;
  return value;
}

// The locations the manual page lists, in the order of the run's steps:
// the ".It SSSS:OOOO" entries of the list after "The location tells which
// step found the failure".
std::vector<Location> ManualLocations() {
  std::ifstream page(TAVLEN_MANUAL_PAGE);
  std::string line;
  while (std::getline(page, line) && !line.starts_with("The location tells which step")) {
  }
  std::vector<Location> locations;
  constexpr std::string_view kItem = ".It ";
  while (std::getline(page, line) && line != ".El") {
    const std::string_view item(line);
    if (!item.starts_with(kItem) || item.size() != kItem.size() + 9) continue;
    const std::optional<std::uint16_t> segment = Hex4(item.substr(kItem.size(), 4));
    const std::optional<std::uint16_t> offset = Hex4(item.substr(kItem.size() + 5, 4));
    if (segment && offset && item[kItem.size() + 4] == ':')
      locations.push_back({*segment, *offset});
  }
  return locations;
}

// What the program promises of the six checks: a report tells which of
// them found the failure, so no two share a location; and each is the one
// the manual page gives for its step. The end-to-end rows
// (tests/program_test.cpp) and the fault cases see them in whole runs.
TEST(FormatReport, EachCheckHasTheLocationTheManualGivesIt) {
  // In the order of the run's steps.
  const Location checks[] = {check::kOpenInput,    check::kReadInput,   check::kCloseInput,
                             check::kCreateOutput, check::kWriteOutput, check::kCloseOutput};
  for (std::size_t i = 0; i < std::size(checks); ++i)
    for (std::size_t j = i + 1; j < std::size(checks); ++j)
      EXPECT_FALSE(checks[i].segment == checks[j].segment && checks[i].offset == checks[j].offset)
          << "checks " << i << " and " << j << " share a location";
  // And the tests' own copy, which every other test takes them from.
  const Location expected[] = {tests::at::kOpenInput,   tests::at::kReadInput,
                               tests::at::kCloseInput,  tests::at::kCreateOutput,
                               tests::at::kWriteOutput, tests::at::kCloseOutput};
  const std::vector<Location> manual = ManualLocations();
  ASSERT_EQ(manual.size(), std::size(checks)) << "the manual page at " << TAVLEN_MANUAL_PAGE;
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    EXPECT_EQ(checks[i].segment, manual[i].segment) << "check " << i;
    EXPECT_EQ(checks[i].offset, manual[i].offset) << "check " << i;
    EXPECT_EQ(expected[i].segment, manual[i].segment) << "tests/expected.h, check " << i;
    EXPECT_EQ(expected[i].offset, manual[i].offset) << "tests/expected.h, check " << i;
  }
}

// The lines of the page's section under the heading given (".Sh FILES"),
// up to the next section's.
std::vector<std::string> PageSection(std::string_view heading) {
  std::ifstream page(TAVLEN_MANUAL_PAGE);
  std::string line;
  while (std::getline(page, line) && line != heading) {
  }
  std::vector<std::string> lines;
  while (std::getline(page, line) && !line.starts_with(".Sh ")) lines.push_back(line);
  return lines;
}

// The numbers that are the program's own, not the system's: the text file
// layer's two and the first device fault. The page lists each in its exit
// statuses; the program and the tests' own copy give the same.
TEST(FormatReport, TheProgramsOwnNumbersAreThePages) {
  std::vector<int> listed;
  for (const std::string& line : PageSection(".Sh EXIT STATUS")) {
    int value = 0;
    const std::string_view item(line);
    if (!item.starts_with(".It ")) continue;
    const auto [end, error] = std::from_chars(item.data() + 4, item.data() + item.size(), value);
    if (error == std::errc{} && end == item.data() + item.size()) listed.push_back(value);
  }
  const struct {
    ErrorNumber product;
    ErrorNumber tests;
    int page;
  } numbers[] = {{error::kDiskFull, tests::numbers::kShortWrite, 101},
                 {error::kInvalidNumber, tests::numbers::kNotANumber, 106},
                 {error::kDeviceFaults, tests::numbers::kDeviceFaults, 150}};
  for (const auto& n : numbers) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), n.page), listed.end())
        << n.page << " is not among the page's exit statuses";
    EXPECT_EQ(n.product, n.page);
    EXPECT_EQ(n.tests, n.page);
  }
}

// The two files the program reads and writes: the ".It Pa" entries of the
// page's FILES list, input first; the program and the tests' own copy name
// the same.
TEST(FormatReport, TheFilesAreThePages) {
  std::vector<std::string> files;
  constexpr std::string_view kItem = ".It Pa ";
  for (const std::string& line : PageSection(".Sh FILES"))
    if (line.starts_with(kItem)) files.push_back(line.substr(kItem.size()));
  ASSERT_EQ(files.size(), 2U) << "the manual page at " << TAVLEN_MANUAL_PAGE;
  EXPECT_EQ(files[0], kInputName);
  EXPECT_EQ(files[1], kOutputName);
  EXPECT_EQ(files[0], tests::kInputFile);
  EXPECT_EQ(files[1], tests::kOutputFile);
}

}  // namespace
}  // namespace tavlen
