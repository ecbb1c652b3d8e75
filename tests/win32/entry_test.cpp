// SPDX-License-Identifier: MIT
// tavlen.exe's own entry point under a Ctrl-C at the two moments a launcher
// cannot hit from outside: while the C runtime starts, after the entry
// point has put the handler in, and while a failure's report goes out,
// after the run has taken it out again. The program is tavlen.exe linked
// with tests/win32/entry_hook.cpp, which sends the Ctrl-C at the moment the
// test names.
#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/expected.h"
#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

// The moment for the program that the launch starts, while it lives.
class CtrlCAt {
 public:
  explicit CtrlCAt(const char* moment) { SetEnvironmentVariableA(kName, moment); }
  ~CtrlCAt() { SetEnvironmentVariableA(kName, nullptr); }
  CtrlCAt(const CtrlCAt&) = delete;
  CtrlCAt& operator=(const CtrlCAt&) = delete;

 private:
  static constexpr char kName[] = "TAVLEN_CTRL_C_AT";
};

// What the system does with a Ctrl-C to a console program that has no
// handler of its own (tests/win32/plain_console.cpp): the status it ends
// with.
int DefaultStatus() {
  ScratchFolder scratch;
  Launch launch;
  launch.program = TAVLEN_PLAIN_CONSOLE_EXE;
  return RunTavlen(launch).status;
}

TEST(Entry, CtrlCDuringStartUpAndDuringAReport) {
  const int system = DefaultStatus();
  // Wine's gives 0, as docs/windows.md says.
  EXPECT_EQ(system, 0);

  struct Case {
    const char* at;
    bool ignored;  // started with Ctrl-C ignored
    bool input;    // tavlen.in holds 25; without it the run fails with 2
    int status;
    std::string output;
    std::string tally;  // tavlen.out afterwards
  };
  const Case cases[] = {
      // The entry point's handler is in before the C runtime starts.
      {"start-up", false, true, 255, "", kSentinel},
      {"start-up", true, true, 0, "", "2\r\n"},
      // The run has put back what it started with before the report.
      {"report", false, false, system, "", kSentinel},
      {"report", true, false, 2, Report(2, at::kOpenInput), kSentinel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.at) + (c.ignored ? ", started with Ctrl-C ignored" : ""));
    ScratchFolder scratch;
    if (c.input) WriteFile("tavlen.in", "25\r\n");
    WriteFile("tavlen.out", kSentinel);
    const CtrlCAt at(c.at);
    Launch launch;
    launch.program = TAVLEN_EXE;
    launch.ignore_interrupt = c.ignored;
    const Exit exit = RunTavlen(launch);
    EXPECT_TRUE(fs::exists("ctrl-c.sent")) << "no Ctrl-C at " << c.at;
    // Only an ignored Ctrl-C lets the run go on.
    EXPECT_EQ(fs::exists("ctrl-c.outlived"), c.ignored);
    EXPECT_EQ(exit.status, c.status);
    EXPECT_EQ(exit.output, c.output);
    EXPECT_EQ(ReadFile("tavlen.out"), c.tally);
  }
}

}  // namespace
}  // namespace tavlen::tests
