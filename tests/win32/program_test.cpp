// SPDX-License-Identifier: MIT
// The end-to-end cases only a Windows program has: how it shares its files
// with other processes.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/program_test.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

// Others may read and write tavlen.in and read tavlen.out meanwhile; a
// second writer of tavlen.out is refused with Windows' own number.
TEST(Program, SharesBothFilesForReading) {
  struct Case {
    const char* what;
    const char* held;
    DWORD access;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"input held open for writing", "tavlen.in", GENERIC_WRITE, 0, ""},
      {"output held open for reading", "tavlen.out", GENERIC_READ, 0, ""},
      {"output held open for writing", "tavlen.out", GENERIC_WRITE, 32,
       Report(32, at::kCreateOutput)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    Input("25");
    WriteFile("tavlen.out", kSentinel);
    const HANDLE held = CreateFileA(c.held, c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Exit exit = RunTavlen();
    CloseHandle(held);
    EXPECT_EQ(exit.status, c.status);
    EXPECT_EQ(exit.output, c.output);
    EXPECT_EQ(ReadFile("tavlen.out"), c.status == 0 ? "2\r\n" : kSentinel);
  }
}

}  // namespace
}  // namespace tavlen::tests
