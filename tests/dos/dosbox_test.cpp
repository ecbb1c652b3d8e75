// SPDX-License-Identifier: MIT
// tavlen.com under DOSBox: the end-to-end cases, batched into few DOSBox
// sessions. Each case holds the program to what Linux gives, byte for
// byte, or to DOS's own number where DOS has one of its own.
//
// What DOSBox cannot make is checked by the host tests against the stand-in
// DOS (dos_platform_test): DOSBox never calls int 23h (Ctrl-C) for a
// program, never raises int 24h (no device fault reaches a program), writes
// the full count to a full host disk, and refuses a create of a file it
// cannot write on the host with 2 rather than DOS's 5.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "solver/solver.h"
#include "tests/dos/dosbox.h"
#include "tests/scratch.h"

namespace tavlen::dos_test {
namespace {

namespace fs = std::filesystem;
using tests::ScratchFolder;
using tests::WriteFile;

constexpr char kSentinel[] = "an older tavlen.out\r\n";

std::string Report(int number, const char* location) {
  char text[64];
  (void)std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", number, location);
  return text;
}

// What Linux writes for N: the count's decimal text and CR LF.
std::string Line(std::int32_t N) {
  return std::to_string(CountFor(N)) + "\r\n";
}

struct Case {
  std::string what;
  std::function<void()> arrange;
  int status;
  std::string output;                 // standard output
  std::optional<std::string> result;  // tavlen.out afterwards; none when there is none
};

void Input(const std::string& text) {
  WriteFile("tavlen.in", text);
}

void InputAndSentinel(const std::string& text) {
  Input(text);
  WriteFile("tavlen.out", kSentinel);
}

void ReadOnlySentinel(const std::string& text) {
  InputAndSentinel(text);
  fs::permissions("tavlen.out",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"25 and CR LF", [] { Input("  25\r\n"); }, 0, "", "2\r\n"},
      {"10 with no line end", [] { Input("10"); }, 0, "", "1\r\n"},
      {"hexadecimal, and the rest never read", [] { Input("$19\r\ntrailing words"); }, 0, "",
       "2\r\n"},
      {"empty input", [] { Input(""); }, 0, "", "0\r\n"},
      {"blank lines only", [] { Input(" \r\n\r\n"); }, 0, "", "0\r\n"},
      {"an existing output is cut", [] { InputAndSentinel("25\r\n"); }, 0, "", "2\r\n"},
      {"missing input", [] {}, 2, Report(2, "0000:0010"), std::nullopt},
      {"missing input leaves the output", [] { WriteFile("tavlen.out", kSentinel); }, 2,
       Report(2, "0000:0010"), kSentinel},
      {"not a number", [] { InputAndSentinel("12abc\r\n"); }, 106, Report(106, "0000:0024"),
       kSentinel},
      {"number out of range", [] { Input("2147483648"); }, 106, Report(106, "0000:0024"),
       std::nullopt},
      {"folder as input", [] { fs::create_directory("tavlen.in"); }, 5, Report(5, "0000:0010"),
       std::nullopt},
      // DOSBox answers every create its host refuses with 2, the file not
      // found: DOS itself gives 5 for a folder in the way and 3 for a
      // missing path, which the host tests make with the stand-in DOS.
      {"folder as output",
       [] {
         Input("25");
         fs::create_directory("tavlen.out");
       },
       2, Report(2, "0000:004E"), std::nullopt},
      {"output folder missing",
       [] {
         Input("25");
         fs::create_symlink("nodir/tavlen.out", "tavlen.out");
       },
       2, Report(2, "0000:004E"), std::nullopt},
  };
  // A read-only output: DOSBox creates through the host, which lets root
  // write any file; anyone else is refused, with DOSBox's 2.
  if (geteuid() == 0) {
    cases.push_back(
        {"read-only output, as root", [] { ReadOnlySentinel("25\r\n"); }, 0, "", "2\r\n"});
  } else {
    cases.push_back({"read-only output", [] { ReadOnlySentinel("25\r\n"); }, 2,
                     Report(2, "0000:004E"), kSentinel});
  }
  // The count at the ends of the range and where it wraps, as Linux has it:
  // the 64-bit arithmetic of the count goes through tavlen.com's own
  // division helpers here.
  for (const std::int32_t N : {10, 50, 1000, 1000000, 1096627, 1096628, -2147483644, 2147483647,
                               -2147483647 - 1, -2147483645, 2147483600}) {
    cases.push_back(
        {"N = " + std::to_string(N), [N] { Input(std::to_string(N) + "\r\n"); }, 0, "", Line(N)});
  }
  return cases;
}

TEST(DosBox, GivesWhatLinuxGives) {
  const std::vector<Case> cases = Cases();
  std::vector<DosCase> runs;
  runs.reserve(cases.size());
  for (const Case& c : cases) runs.push_back({c.what, c.arrange});

  ScratchFolder folder;
  DosBox box;
  box.program = TAVLEN_DOS_PROGRAM;
  box.dosbox = TAVLEN_DOSBOX;
  // Two sessions, so that the cases of a later session are told apart from
  // those of the first.
  box.cases_per_session = (cases.size() + 1) / 2;
  const DosBoxResults results = RunUnderDosBox(box, folder.path(), runs);
  ASSERT_EQ(results.failure, "");
  ASSERT_EQ(results.runs.size(), cases.size());
  for (const auto& session : results.sessions)
    std::cout << "DOSBox session: " << session.count() << " ms\n";

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const DosRun& run = results.runs[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
    // The program touches no file but its two.
    for (const auto& [name, bytes] : run.files)
      EXPECT_TRUE(name == "tavlen.in" || name == "tavlen.out") << name;
    const auto found = run.files.find("tavlen.out");
    if (c.result) {
      ASSERT_NE(found, run.files.end());
      EXPECT_EQ(found->second, *c.result);
    } else {
      EXPECT_EQ(found, run.files.end());
    }
  }
}

}  // namespace
}  // namespace tavlen::dos_test
