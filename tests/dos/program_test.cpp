// SPDX-License-Identifier: MIT
// The end-to-end case only tavlen.com under DOSBox has: a read-only output,
// which DOSBox creates over through the host, so that whether it is written
// depends on who runs the test.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/program_test.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

// The host lets root write any file, whatever its mode, and DOSBox with it;
// anyone else is refused, with DOSBox's 2 for every create its host refuses
// (DOS itself gives 5, which the emulated PC gives).
TEST(Program, ReadOnlyOutputIsWrittenOnlyAsRoot) {
  Batch batch;
  batch.Add([](Launch&) {
    Input("25\r\n");
    WriteFile("tavlen.out", kSentinel);
    fs::permissions("tavlen.out",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  });
  const std::vector<Exit> exits = batch.Run();
  ASSERT_EQ(exits.size(), 1U);
  if (geteuid() == 0) {
    EXPECT_EQ(exits[0].status, 0);
    EXPECT_EQ(exits[0].output, "");
    EXPECT_EQ(ReadFile(batch.File(0, "tavlen.out")), "2\r\n");
  } else {
    EXPECT_EQ(exits[0].status, 2);
    EXPECT_EQ(exits[0].output, Report(2, at::kCreateOutput));
    EXPECT_EQ(ReadFile(batch.File(0, "tavlen.out")), kSentinel);
  }
  EXPECT_TRUE(batch.Strays(0).empty());
}

}  // namespace
}  // namespace tavlen::tests
