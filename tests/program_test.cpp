// SPDX-License-Identifier: MIT
// The built program, run as a whole process in scratch folders. The cases
// are one table for every platform, each case with what it gives on each;
// a case that cannot be made on a platform says so there. How a process is
// started is the platform launcher's business (tests/launcher.h).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <elf.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

std::string Report(int error, const char* location) {
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", error, location);
  return {text, length > 0 ? static_cast<std::size_t>(length) : 0};
}

constexpr char kSentinel[] = "left from an earlier run\n";

void Input(const std::string& bytes) {
  WriteFile("tavlen.in", bytes);
}

TEST(Program, WritesTheTallyAndNothingElse) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"  25\r\n", "2\r\n"},
      {"10", "1\r\n"},
      {"$19\r\ntrailing words are never read", "2\r\n"},
      {"", "0\r\n"},
      {" \r\n\r\n", "0\r\n"},
      {"-2147483644", "0\r\n"},
      {"1000000\r\n", "1785714286\r\n"},
      {"1096628\r\n", "-2147479849\r\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    WriteFile("tavlen.in", c.input);
    const Exit exit = RunTavlen();
    EXPECT_EQ(exit.status, 0) << c.input;
    EXPECT_EQ(exit.output, "") << c.input;
    EXPECT_EQ(ReadFile("tavlen.out"), c.output) << c.input;
    EXPECT_EQ(ReadFile("tavlen.in"), c.input);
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
  EXPECT_EQ(ReadFile("tavlen.out"), "2\r\n");
}

// What a failure gives: the number and the check that found it.
struct Outcome {
  int error;
  const char* location;
};

struct FailureCase {
  const char* what;
  std::function<void(Launch&)> arrange;  // runs inside the scratch folder
  // On Linux and on Windows; nothing where the case cannot be made.
  std::optional<Outcome> linux_outcome;
  std::optional<Outcome> windows_outcome;
  bool output_untouched;  // a sentinel tavlen.out must survive unchanged
};

// The output replaced by a link, for the failures that only its target
// can bring about.
void OutputLinkedTo(const fs::path& target) {
  fs::remove("tavlen.out");
  MakeSymlink(target, "tavlen.out");
}

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
    {"missing input", [](Launch&) {}, Outcome{2, "0000:0010"}, Outcome{2, "0000:0010"}, true},
    // Windows never lets a process's current folder be removed.
    {"current folder removed",
     [](Launch& l) {
       fs::remove("tavlen.out");
       l.remove_folder_first = true;
     },
     Outcome{3, "0000:0010"}, std::nullopt, false},
    // Wine reports a path through a plain file by way of a link as 267,
    // ERROR_DIRECTORY, a missing path as ENOTDIR is on Linux.
    {"input path through a plain file",
     [](Launch&) {
       WriteFile("plain", "1");
       MakeSymlink("plain/x", "tavlen.in");
     },
     Outcome{3, "0000:0010"}, Outcome{3, "0000:0010"}, true},
    {"input link loop", [](Launch&) { MakeSymlink("tavlen.in", "tavlen.in"); },
     Outcome{3, "0000:0010"}, Outcome{3, "0000:0010"}, true},
    {"folder as input", [](Launch&) { fs::create_directory("tavlen.in"); }, Outcome{5, "0000:0010"},
     Outcome{5, "0000:0010"}, true},
#if !defined(_WIN32)
    {"socket as input",
     [](Launch&) {
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::strcpy(address.sun_path, "tavlen.in");
       ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       close(fd);
     },
     Outcome{152, "0000:0010"}, std::nullopt, true},
#endif
    // Linux fails the read with EIO; Wine with 21, the drive not ready.
    {"unreadable input", [](Launch&) { MakeSymlink("/proc/self/mem", "tavlen.in"); },
     Outcome{161, "0000:0024"}, Outcome{152, "0000:0024"}, true},
    {"not a number", [](Launch&) { Input("12abc\r\n"); }, Outcome{106, "0000:0024"},
     Outcome{106, "0000:0024"}, true},
    {"number out of range", [](Launch&) { Input("2147483648"); }, Outcome{106, "0000:0024"},
     Outcome{106, "0000:0024"}, true},
    {"folder as output",
     [](Launch&) {
       Input("25");
       fs::remove("tavlen.out");
       fs::create_directory("tavlen.out");
     },
     Outcome{5, "0000:004E"}, Outcome{5, "0000:004E"}, false},
    // Through a link to nowhere Wine gives 2, the file not found.
    {"output folder missing",
     [](Launch&) {
       Input("25");
       OutputLinkedTo("nodir/tavlen.out");
     },
     Outcome{3, "0000:004E"}, Outcome{2, "0000:004E"}, false},
    // Linux says ETXTBSY; Windows keeps a running program's file from
    // being written with its sharing violation.
    {"output is a running program",
     [](Launch& l) {
       Input("25");
       const fs::path running = kOnWindows ? "running.exe" : "running";
       fs::copy_file(TAVLEN_EXE, running);
       OutputLinkedTo(running);
       l.program = fs::current_path() / running;
     },
     Outcome{5, "0000:004E"}, Outcome{32, "0000:004E"}, false},
    // Wine reports ERROR_DISK_FULL for the write that goes out at the close.
    {"disk full",
     [](Launch&) {
       Input("25");
       OutputLinkedTo("/dev/full");
     },
     Outcome{101, "0000:0073"}, Outcome{101, "0000:0073"}, false},
    {"file size limit of nothing",
     [](Launch& l) {
       Input("25");
       l.file_size_limit = 0;
     },
     Outcome{101, "0000:0073"}, std::nullopt, false},
    {"file size limit cuts the write short",
     [](Launch& l) {
       Input("25");
       l.file_size_limit = 1;
     },
     Outcome{101, "0000:0073"}, std::nullopt, false},
  };
  return cases;
}

TEST(Program, StopsAtTheFirstFailedCheckWithOneReport) {
  for (const FailureCase& c : FailureCases()) {
    const std::optional<Outcome>& outcome = kOnWindows ? c.windows_outcome : c.linux_outcome;
    if (!outcome) continue;
    // Under an emulator the kernel never executes the program's own file,
    // so nothing keeps it from being written (no ETXTBSY).
    if (kEmulated && std::string_view(c.what) == "output is a running program") {
      std::printf("not under an emulator: %s\n", c.what);
      continue;
    }
    ScratchFolder scratch;
    WriteFile("tavlen.out", kSentinel);
    Launch launch;
    c.arrange(launch);
    const Exit exit = RunTavlen(launch);
    EXPECT_EQ(exit.signal, 0) << c.what;
    EXPECT_EQ(exit.status, outcome->error) << c.what;
    EXPECT_EQ(exit.output, Report(outcome->error, outcome->location)) << c.what;
    if (c.output_untouched) {
      EXPECT_EQ(ReadFile("tavlen.out"), kSentinel) << c.what;
    }
  }
}

TEST(Program, AFailedReportLeavesTheStatusAlone) {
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
// line up to its CR and the LF after it, and nothing more. Fed through a
// FIFO whose writer stays open, the program shows it by waiting for a byte
// or not.
TEST(Program, ReadsTheNumberAndTheRestOfItsLineOnly) {
  struct Case {
    const char* first;  // written at once
    bool waits;         // the program wants more than that
    const char* rest;   // written once it is seen waiting, or not at all
  };
  const Case cases[] = {
      {"25 and more\r\n", false, nullptr},  // never waits for the end of the file
      {"25\r\n7\r\n", false, nullptr},
      {"25 and more", true, " words\r\n"},  // reads on to the line's CR
      {"25 and more\r", true, "\n"},        // and looks for an LF after it
      {"25 and more\r", true, "9"},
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

#if !defined(_WIN32)

TEST(Program, NewOutputGetsMode0666LessTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  const Case cases[] = {{0, 0666}, {022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const Case& c : cases) {
    ScratchFolder scratch;
    WriteFile("tavlen.in", "25");
    const mode_t previous = umask(c.umask);
    const Exit exit = RunTavlen();
    umask(previous);
    ASSERT_EQ(exit.status, 0);
    struct stat st {};
    ASSERT_EQ(stat("tavlen.out", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
  }
}

// A dynamically linked program needs descriptors before main to load its
// libraries, so only a static one can be run out of them. It is static when
// none of its program headers names an interpreter (PT_INTERP); the headers
// are read in the file's own class (32 or 64 bits) and byte order, which are
// the target's, not necessarily this test's host.
bool IsStatic(const fs::path& program) {
  const std::string image = ReadFile(program);
  if (image.size() < EI_NIDENT || image.compare(0, SELFMAG, ELFMAG) != 0) return false;
  const unsigned char elf_class = static_cast<unsigned char>(image[EI_CLASS]);
  const unsigned char data = static_cast<unsigned char>(image[EI_DATA]);
  if ((elf_class != ELFCLASS32 && elf_class != ELFCLASS64) ||
      (data != ELFDATA2LSB && data != ELFDATA2MSB))
    return false;
  const bool wide = elf_class == ELFCLASS64;
  // The unsigned field of `size` bytes at `at`, or nothing past the end.
  const auto field = [&](std::uint64_t at, std::size_t size) -> std::optional<std::uint64_t> {
    if (at > image.size() || size > image.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t byte = data == ELFDATA2MSB ? i : size - 1 - i;
      value = value << 8 | static_cast<unsigned char>(image[static_cast<std::size_t>(at) + byte]);
    }
    return value;
  };
  // e_phoff, e_phentsize and e_phnum where this class keeps them.
  const auto table = wide ? field(offsetof(Elf64_Ehdr, e_phoff), sizeof(Elf64_Ehdr::e_phoff))
                          : field(offsetof(Elf32_Ehdr, e_phoff), sizeof(Elf32_Ehdr::e_phoff));
  const auto entry_size =
      field(wide ? offsetof(Elf64_Ehdr, e_phentsize) : offsetof(Elf32_Ehdr, e_phentsize),
            sizeof(Elf64_Ehdr::e_phentsize));
  const auto count = field(wide ? offsetof(Elf64_Ehdr, e_phnum) : offsetof(Elf32_Ehdr, e_phnum),
                           sizeof(Elf64_Ehdr::e_phnum));
  if (!table || !entry_size || !count || *table > image.size()) return false;
  for (std::uint64_t i = 0; i < *count; ++i) {
    // p_type leads a program header in both classes.
    const auto type = field(*table + i * *entry_size, sizeof(Elf64_Phdr::p_type));
    if (!type || *type == PT_INTERP) return false;
  }
  return true;
}

TEST(Program, OutOfDescriptorsIsError4) {
  if (!IsStatic(TAVLEN_EXE)) GTEST_SKIP() << "tavlen is linked dynamically";
  if (kEmulated) GTEST_SKIP() << "the emulator needs a descriptor of its own to load tavlen";
  ScratchFolder scratch;
  Input("25");
  Launch launch;
  launch.open_files_limit = 3;  // standard input, output and error only
  const Exit exit = RunTavlen(launch);
  EXPECT_EQ(exit.status, 4);
  EXPECT_EQ(exit.output, Report(4, "0000:0010"));
}

#else  // Windows

// Others may read and write tavlen.in and read tavlen.out meanwhile; a
// second writer of tavlen.out is refused with Windows' own number.
TEST(Program, SharesBothFilesForReading) {
  struct Case {
    const char* what;
    const char* held;
    DWORD access;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"input held open for writing", "tavlen.in", GENERIC_WRITE, 0, ""},
      {"output held open for reading", "tavlen.out", GENERIC_READ, 0, ""},
      {"output held open for writing", "tavlen.out", GENERIC_WRITE, 32,
       "Runtime error 032 at 0000:004E.\r\n"},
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

#endif

}  // namespace
}  // namespace tavlen::tests
