// SPDX-License-Identifier: MIT
// The program under test, run as a whole process in scratch folders. The
// cases hold for every platform, and where a platform differs the case
// says what it gives there, in its column of one table. The column is that
// of the platform the program is built for, not of the system this test
// runs on. How a process is started is the platform launcher's business
// (tests/kit.h); what only one platform has, its own file tests
// (tests/<platform>/program_test.cpp).
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/program_test.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

// One column of the case table per platform, in this order.
enum class Platform : std::size_t { kPosix, kWin32, kDos, kCount };
constexpr std::size_t kColumns = static_cast<std::size_t>(Platform::kCount);
constexpr std::string_view kPlatformNames[] = {"posix", "win32", "dos"};
static_assert(std::size(kPlatformNames) == kColumns);

constexpr Platform PlatformNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kPlatformNames); ++i)
    if (kPlatformNames[i] == name) return static_cast<Platform>(i);
  return Platform::kCount;
}

// TAVLEN_PLATFORM comes from the build: the platform the program is built
// for, as CMake names it.
constexpr Platform kTarget = PlatformNamed(TAVLEN_PLATFORM);
static_assert(kTarget != Platform::kCount, "the case table has no column for this platform");

TEST(Program, WritesTheTallyAndNothingElse) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"  25\r\n", "2\r\n"},
      {"10", "1\r\n"},
      {"$19\r\ntrailing words are never read", "2\r\n"},
      {"", "0\r\n"},
      {" \r\n\r\n", "0\r\n"},
      {"-2147483644", "0\r\n"},
      {"1000000\r\n", "1785714286\r\n"},
      {"1096628\r\n", "-2147479849\r\n"},
      // The count at the ends of the range and where it wraps, worked out
      // once with the per-k count of solver/count_reference.h rather than
      // with CountFor, so a wrong count shows on every platform; on DOS the
      // count's 64-bit arithmetic goes through tavlen.com's own division
      // helpers.
      {"10\r\n", "1\r\n"},
      {"50\r\n", "5\r\n"},
      {"1000\r\n", "1786\r\n"},
      {"1096627\r\n", "2147483530\r\n"},
      {"2147483647\r\n", "483183821\r\n"},
      {"-2147483648\r\n", "490853405\r\n"},
      {"-2147483645\r\n", "513862159\r\n"},
      {"2147483600\r\n", "122713356\r\n"},
  };
  Batch batch;
  for (const Case& c : cases) batch.Add([&c](Launch&) { WriteFile("tavlen.in", c.input); });
  const std::vector<Exit> exits = batch.Run();
  ASSERT_EQ(exits.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Exit& exit = exits[i];
    EXPECT_EQ(exit.status, 0) << c.input;
    EXPECT_EQ(exit.output, "") << c.input;
    EXPECT_EQ(ReadFile(batch.File(i, "tavlen.out")), c.output) << c.input;
    EXPECT_EQ(ReadFile(batch.Folder(i) / "tavlen.in"), c.input);
    EXPECT_EQ(batch.Strays(i), std::set<std::string>{}) << c.input;
  }
}

TEST(Program, IgnoresItsArgumentsAndCutsAnOldOutput) {
  ScratchFolder scratch;
  WriteFile("tavlen.in", "25");
  WriteFile("tavlen.out", std::string(5000, 'x'));
  Launch launch;
  launch.arguments = {"--help", "tavlen.in", "-"};
  const Exit exit = RunTavlen(launch);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.output, "");
  EXPECT_EQ(ReadFile(FileOfTheProgram(scratch.path(), "tavlen.out")), "2\r\n");
}

// What one case gives on one platform: a tally in tavlen.out with status 0
// and nothing on standard output, or a failure's number and the check that
// found it; or nothing, where the case cannot be made. There is no default,
// so every row has to say it for every column: a new platform's column
// cannot be left out by accident.
class Expected {
 public:
  bool made() const { return made_; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  Location where() const { return where_; }
  const char* tally() const { return tally_; }

  friend constexpr Expected Gives(const char* tally);
  friend constexpr Expected Fails(int error, Location where);
  friend constexpr Expected NotMade();

 private:
  constexpr Expected(bool made, int error, Location where, const char* tally)
      : made_(made), error_(error), where_(where), tally_(tally) {}

  bool made_;
  int error_;
  Location where_;
  const char* tally_;
};

// Status 0, nothing on standard output, and the tally in tavlen.out.
constexpr Expected Gives(const char* tally) {
  return {true, 0, {}, tally};
}
// The failure's number, reported at the check that found it.
constexpr Expected Fails(int error, Location where) {
  return {true, error, where, nullptr};
}
// A case that cannot be made on the platform.
constexpr Expected NotMade() {
  return {false, 0, {}, nullptr};
}
constexpr Expected kNotMade = NotMade();

// A row's cells, one for each platform in the order of Platform. A row with
// a cell too few or too many stops the compile at the row itself, every
// such row: as a braced list, the compiler would only report the whole
// table.
using Cells = std::array<Expected, kColumns>;
template <typename... Cell>
concept OneCellForEachPlatform = sizeof...(Cell) == kColumns;
template <typename... Cell>
requires OneCellForEachPlatform<Cell...>
constexpr Cells ByPlatform(Cell... cells) {
  return {cells...};
}

struct Row {
  const char* what;
  std::function<void(Launch&)> arrange;  // runs inside the scratch folder
  Cells expected;
  bool output_untouched;  // a sentinel tavlen.out must survive a failure unchanged
  // Cannot be made under an emulator: the case needs the kernel to execute
  // the program's own file.
  bool native_only = false;
};

// The output replaced by a link, for the failures that only its target
// can bring about.
void OutputLinkedTo(const fs::path& target) {
  fs::remove("tavlen.out");
  MakeSymlink(target, "tavlen.out");
}

// Past 2 GiB, so that a 32-bit program opens it only with 64-bit file
// offsets (EOVERFLOW otherwise); the number and its line end come first,
// and the rest is a hole that takes no room on the disk.
constexpr std::uintmax_t kPast2GiB = (std::uintmax_t{1} << 31) + 4096;

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // Columns: posix, win32, dos. DOSBox (0.74) runs tavlen.com in a host
      // folder it has mounted, and opens, reads and writes host files for it
      // with the C library.
      {"missing input", [](Launch&) {},
       ByPlatform(Fails(2, at::kOpenInput), Fails(2, at::kOpenInput), Fails(2, at::kOpenInput)),
       true},
      // Windows never lets a process's current folder be removed; nor can
      // DOS, for the host folder DOSBox runs the program in.
      {"current folder removed",
       [](Launch& l) {
         fs::remove("tavlen.out");
         RemoveTheFolderFirst(l);
       },
       ByPlatform(Fails(3, at::kOpenInput), kNotMade, kNotMade), false},
      // Wine reports a path through a plain file by way of a link as 267,
      // ERROR_DIRECTORY, a missing path as ENOTDIR is on Linux. DOSBox does
      // not see a link to nothing at all (the host cannot stat it), so DOS
      // finds no such file: 2.
      {"input path through a plain file",
       [](Launch&) {
         WriteFile("plain", "1");
         MakeSymlink("plain/x", "tavlen.in");
       },
       ByPlatform(Fails(3, at::kOpenInput), Fails(3, at::kOpenInput), Fails(2, at::kOpenInput)),
       true},
      // To DOSBox a link loop is a link to nothing too: 2.
      {"input link loop", [](Launch&) { MakeSymlink("tavlen.in", "tavlen.in"); },
       ByPlatform(Fails(3, at::kOpenInput), Fails(3, at::kOpenInput), Fails(2, at::kOpenInput)),
       true},
      {"folder as input", [](Launch&) { fs::create_directory("tavlen.in"); },
       ByPlatform(Fails(5, at::kOpenInput), Fails(5, at::kOpenInput), Fails(5, at::kOpenInput)),
       true},
      // Not made for Windows: a socket in the file system is made with
      // POSIX calls, which a Windows test program has not. DOSBox sees a
      // name it cannot open on the host, which it refuses with 5, the
      // access denied of a folder.
      {"socket as input", [](Launch&) { MakeSocket("tavlen.in"); },
       ByPlatform(Fails(152, at::kOpenInput), kNotMade, Fails(5, at::kOpenInput)), true},
      // Linux fails the read with EIO; Wine with 21, the drive not ready.
      // DOSBox reads the host's /proc file as empty, and no read fault
      // reaches DOS from the host; the emulated PC makes DOS's read faults
      // (tests/dos/emulator_test.cpp, and the fault sweep of tavlen.com).
      {"unreadable input", [](Launch&) { MakeSymlink("/proc/self/mem", "tavlen.in"); },
       ByPlatform(Fails(161, at::kReadInput), Fails(152, at::kReadInput), kNotMade), true},
      {"not a number", [](Launch&) { Input("12abc\r\n"); },
       ByPlatform(Fails(106, at::kReadInput), Fails(106, at::kReadInput),
                  Fails(106, at::kReadInput)),
       true},
      {"number out of range", [](Launch&) { Input("2147483648"); },
       ByPlatform(Fails(106, at::kReadInput), Fails(106, at::kReadInput),
                  Fails(106, at::kReadInput)),
       true},
      {"input past 2 GiB",
       [](Launch&) {
         Input("25\r\n");
         fs::resize_file("tavlen.in", kPast2GiB);
         ASSERT_EQ(fs::file_size("tavlen.in"), kPast2GiB);
       },
       ByPlatform(Gives("2\r\n"), Gives("2\r\n"), Gives("2\r\n")), false},
      // DOSBox refuses every create its host refuses with 2, the file not
      // found, where DOS itself gives 5 for a folder in the way and 3 for a
      // missing path; the emulated PC gives DOS's numbers.
      {"folder as output",
       [](Launch&) {
         Input("25");
         fs::remove("tavlen.out");
         fs::create_directory("tavlen.out");
       },
       ByPlatform(Fails(5, at::kCreateOutput), Fails(5, at::kCreateOutput),
                  Fails(2, at::kCreateOutput)),
       false},
      // Through a link to nowhere Wine gives 2, the file not found; so does
      // DOSBox (see above).
      {"output folder missing",
       [](Launch&) {
         Input("25");
         OutputLinkedTo("nodir/tavlen.out");
       },
       ByPlatform(Fails(3, at::kCreateOutput), Fails(2, at::kCreateOutput),
                  Fails(2, at::kCreateOutput)),
       false},
      // Linux says ETXTBSY; Windows keeps a running program's file from
      // being written with its sharing violation. DOS runs one program at a
      // time, and none of the host's under DOSBox.
      {"output is a running program",
       [](Launch& l) {
         Input("25");
         fs::path running = "running";
         running += l.program.extension();
         fs::copy_file(l.program, running);
         OutputLinkedTo(running);
         l.program = fs::current_path() / running;
       },
       ByPlatform(Fails(5, at::kCreateOutput), Fails(32, at::kCreateOutput), kNotMade), false,
       true},
      // Wine reports ERROR_DISK_FULL for the write that goes out at the close.
      // DOSBox reports the whole count for a write its host cannot make; the
      // emulated PC gives DOS's short write, 101 (the fault sweep of
      // tavlen.com).
      {"disk full",
       [](Launch&) {
         Input("25");
         OutputLinkedTo("/dev/full");
       },
       ByPlatform(Fails(101, at::kCloseOutput), Fails(101, at::kCloseOutput), kNotMade), false},
      // Neither Windows nor DOS limits the size of the files a process writes.
      {"file size limit of nothing",
       [](Launch& l) {
         Input("25");
         LimitFileSize(l, 0);
       },
       ByPlatform(Fails(101, at::kCloseOutput), kNotMade, kNotMade), false},
      {"file size limit cuts the write short",
       [](Launch& l) {
         Input("25");
         LimitFileSize(l, 1);
       },
       ByPlatform(Fails(101, at::kCloseOutput), kNotMade, kNotMade), false},
  };
  return rows;
}

// Every case made for the platform is arranged in a folder of its own
// first, then all run through one launcher call, then each is checked.
TEST(Program, GivesWhatEachCaseSaysForItsPlatform) {
  std::vector<const Row*> made;
  Batch batch;
  for (const Row& c : Rows()) {
    if (!c.expected[static_cast<std::size_t>(kTarget)].made()) continue;
    // Under an emulator the kernel never executes the program's own file,
    // so nothing keeps it from being written (no ETXTBSY).
    if (kEmulated && c.native_only) {
      std::printf("not under an emulator: %s\n", c.what);
      continue;
    }
    SCOPED_TRACE(c.what);
    batch.Add([&c](Launch& launch) {
      WriteFile("tavlen.out", kSentinel);
      c.arrange(launch);
    });
    made.push_back(&c);
  }
  const std::vector<Exit> exits = batch.Run();
  ASSERT_EQ(exits.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Row& c = *made[i];
    const Expected& expected = c.expected[static_cast<std::size_t>(kTarget)];
    const Exit& exit = exits[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exit.signal, 0);
    if (expected.failed()) {
      EXPECT_EQ(exit.status, expected.error());
      EXPECT_EQ(exit.output, Report(expected.error(), expected.where()));
      if (c.output_untouched) {
        EXPECT_EQ(ReadFile(batch.File(i, "tavlen.out")), kSentinel);
      }
    } else {
      EXPECT_EQ(exit.status, 0);
      EXPECT_EQ(exit.output, "");
      EXPECT_EQ(ReadFile(batch.File(i, "tavlen.out")), expected.tally());
    }
    EXPECT_EQ(batch.Strays(i), std::set<std::string>{});
  }
}

TEST(Program, AFailedReportLeavesTheStatusAlone) {
  if (const char* why = CannotMeet(Need::kFailingReport)) GTEST_SKIP() << why;
  using enum Launch::Output;
  for (const Launch::Output output : {kBrokenPipe, kFullDisk, kClosed}) {
    ScratchFolder scratch;
    Input("1x");
    Launch launch;
    launch.output = output;
    const Exit exit = RunTavlen(launch);
    EXPECT_EQ(exit.signal, 0);
    EXPECT_EQ(exit.status, 106);
    // With descriptor 1 closed the input itself lands on it; the report
    // must not have gone into the input.
    EXPECT_EQ(ReadFile("tavlen.in"), "1x");
    EXPECT_FALSE(fs::exists("tavlen.out"));
  }
}

TEST(Program, InterruptEndsWithStatus255UnlessItWasIgnored) {
  if (const char* why = CannotMeet(Need::kInterrupt)) GTEST_SKIP() << why;
  if (const char* why = CannotMeet(Need::kFeedWhileRunning)) GTEST_SKIP() << why;
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "started with Ctrl-C ignored" : "started with Ctrl-C as usual");
    ScratchFolder scratch;
    FifoInput fifo;
    bool reading = false;
    bool survived = false;
    Launch launch;
    launch.ignore_interrupt = ignored;
    launch.while_running = [&](Running& running) {
      // The program now waits in its read for bytes that only come if it
      // outlives the interrupt.
      reading = fifo.WaitForTheReader();
      running.Interrupt();
      if (!ignored || !reading) return;
      survived = running.StillRunningAfterAPause();
      if (survived) {
        EXPECT_TRUE(fifo.Write("25\r\n"));
      }
    };
    const Exit exit = RunTavlen(launch);
    fifo.Close();
    ASSERT_TRUE(reading) << "the program never opened its input";
    EXPECT_EQ(exit.signal, 0);
    EXPECT_EQ(exit.output, "");
    if (ignored) {
      EXPECT_TRUE(survived);
      EXPECT_EQ(exit.status, 0);
      EXPECT_EQ(ReadFile("tavlen.out"), "2\r\n");
    } else {
      EXPECT_EQ(exit.status, 255);
      EXPECT_FALSE(fs::exists("tavlen.out"));
    }
  }
}

// What the program reads of its input: the number, then the rest of that
// line up to its CR, and nothing more, not even an LF after the CR. Fed
// through a FIFO whose writer stays open, the program shows it by waiting
// for a byte or not.
TEST(Program, ReadsTheNumberAndTheRestOfItsLineOnly) {
  if (const char* why = CannotMeet(Need::kFeedWhileRunning)) GTEST_SKIP() << why;
  struct Case {
    const char* first;  // written at once
    bool waits;         // the program wants more than that
    const char* rest;   // written once it is seen waiting, or not at all
  };
  const Case cases[] = {
      {"25 and more\r\n", false, nullptr},  // never waits for the end of the file
      {"25\r\n7\r\n", false, nullptr},
      {"25 and more", true, " words\r\n"},  // reads on to the line's CR
      {"25 and more\r", false, nullptr},    // and not past it
      {"25\r", false, nullptr},
      {"  25", true, "\r\n"},  // a token may go on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.first)));
    ScratchFolder scratch;
    FifoInput fifo;
    bool reading = false;
    bool waited = false;
    Launch launch;
    launch.while_running = [&](Running& running) {
      reading = fifo.WaitForTheReader();
      if (!reading) return;
      EXPECT_TRUE(fifo.Write(c.first));
      // The writer stays open while the program runs, so an end of file is
      // never what lets it finish; the rest goes in only while it still
      // runs, since a FIFO without a reader would end this test with SIGPIPE.
      // A program that needs nothing more is given ample time to end (a
      // loaded machine, or Wine, ends processes slowly); one that waits
      // shows it within a short pause.
      waited = c.waits ? running.StillRunningAfterAPause()
                       : !running.EndsWithin(std::chrono::seconds(20));
      if (waited && c.rest != nullptr) {
        EXPECT_TRUE(fifo.Write(c.rest));
      } else if (waited) {
        // Not meant to wait: let it end, so the failure shows.
        fifo.Close();
      }
    };
    const Exit exit = RunTavlen(launch);
    fifo.Close();
    ASSERT_TRUE(reading) << "the program never opened its input";
    EXPECT_EQ(waited, c.waits);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(ReadFile("tavlen.out"), "2\r\n");
  }
}

}  // namespace
}  // namespace tavlen::tests
