// The built program, run as a whole process in scratch folders.
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

struct Exit {
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;
  std::string output;  // everything written to standard output
};

struct Launch {
  fs::path program = TAVLEN_EXE;
  std::vector<std::string> arguments;
  std::optional<rlimit> file_size;   // RLIMIT_FSIZE for the child
  std::optional<rlimit> open_files;  // RLIMIT_NOFILE for the child
  bool remove_folder_first = false;  // run with a current folder that is gone
  bool ignore_interrupt = false;     // start it with SIGINT ignored, as a background job is
  // Where standard output goes: a pipe the test reads, or somewhere a
  // write must fail.
  enum class Output { kPipe, kBrokenPipe, kFullDisk, kClosed } output = Output::kPipe;
  // Called with the child's pid while it runs; the test may signal it.
  std::function<void(pid_t)> while_running;
};

std::string DrainPipe(int fd) {
  std::string out;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

// Runs the program with the current folder as its own and stdin from
// /dev/null, and collects its standard output and how it ended.
Exit RunTavlen(const Launch& launch = {}) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
  std::vector<std::string> args = {launch.program.string()};
  args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string folder = fs::current_path().string();

  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[1]);
    if (launch.output == Launch::Output::kFullDisk) {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
      close(full);
    }
    if (launch.output == Launch::Output::kClosed) close(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
    if (launch.file_size) setrlimit(RLIMIT_FSIZE, &*launch.file_size);
    if (launch.open_files) setrlimit(RLIMIT_NOFILE, &*launch.open_files);
    if (launch.remove_folder_first) rmdir(folder.c_str());
    // exec keeps an ignored disposition, which is how a shell starts a
    // background job of a script.
    if (launch.ignore_interrupt && signal(SIGINT, SIG_IGN) == SIG_ERR) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  const bool broken = launch.output == Launch::Output::kBrokenPipe;
  if (broken) close(pipe_fds[0]);
  if (launch.while_running) launch.while_running(pid);
  Exit result;
  if (!broken) {
    result.output = DrainPipe(pipe_fds[0]);
    close(pipe_fds[0]);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) == -1 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

std::string Report(int error, const char* location) {
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", error, location);
  return {text, length > 0 ? static_cast<std::size_t>(length) : 0};
}

constexpr char kSentinel[] = "left from an earlier run\n";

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

struct FailureCase {
  const char* what;
  std::function<void(Launch&)> arrange;  // runs inside the scratch folder
  int error;
  const char* location;
  bool output_untouched;  // a sentinel tavlen.out must survive unchanged
};

// The output replaced by a link, for the failures that only its target
// can bring about.
void OutputLinkedTo(const fs::path& target) {
  fs::remove("tavlen.out");
  fs::create_symlink(target, "tavlen.out");
}

void Input(const std::string& bytes) {
  WriteFile("tavlen.in", bytes);
}

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"missing input", [](Launch&) {}, 2, "0000:0010", true},
      {"current folder removed",
       [](Launch& l) {
         fs::remove("tavlen.out");
         l.remove_folder_first = true;
       },
       3, "0000:0010", false},
      {"input path through a plain file",
       [](Launch&) {
         WriteFile("plain", "1");
         fs::create_symlink("plain/x", "tavlen.in");
       },
       3, "0000:0010", true},
      {"input link loop", [](Launch&) { fs::create_symlink("tavlen.in", "tavlen.in"); }, 3,
       "0000:0010", true},
      {"folder as input", [](Launch&) { fs::create_directory("tavlen.in"); }, 5, "0000:0010", true},
      {"socket as input",
       [](Launch&) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "tavlen.in");
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       152, "0000:0010", true},
      {"unreadable input", [](Launch&) { fs::create_symlink("/proc/self/mem", "tavlen.in"); }, 161,
       "0000:0024", true},
      {"not a number", [](Launch&) { Input("12abc\r\n"); }, 106, "0000:0024", true},
      {"number out of range", [](Launch&) { Input("2147483648"); }, 106, "0000:0024", true},
      {"folder as output",
       [](Launch&) {
         Input("25");
         fs::remove("tavlen.out");
         fs::create_directory("tavlen.out");
       },
       5, "0000:004E", false},
      {"output folder missing",
       [](Launch&) {
         Input("25");
         OutputLinkedTo("nodir/tavlen.out");
       },
       3, "0000:004E", false},
      {"output is a running program",
       [](Launch& l) {
         Input("25");
         fs::copy_file(TAVLEN_EXE, "running");
         OutputLinkedTo("running");
         l.program = fs::current_path() / "running";
       },
       5, "0000:004E", false},
      {"disk full",
       [](Launch&) {
         Input("25");
         OutputLinkedTo("/dev/full");
       },
       101, "0000:0073", false},
      {"file size limit of nothing",
       [](Launch& l) {
         Input("25");
         l.file_size = rlimit{0, 0};
       },
       101, "0000:0073", false},
      {"file size limit cuts the write short",
       [](Launch& l) {
         Input("25");
         l.file_size = rlimit{1, 1};
       },
       101, "0000:0073", false},
  };
  return cases;
}

TEST(Program, StopsAtTheFirstFailedCheckWithOneReport) {
  for (const FailureCase& c : FailureCases()) {
    ScratchFolder scratch;
    WriteFile("tavlen.out", kSentinel);
    Launch launch;
    c.arrange(launch);
    const Exit exit = RunTavlen(launch);
    EXPECT_EQ(exit.signal, 0) << c.what;
    EXPECT_EQ(exit.status, c.error) << c.what;
    EXPECT_EQ(exit.output, Report(c.error, c.location)) << c.what;
    if (c.output_untouched) {
      EXPECT_EQ(ReadFile("tavlen.out"), kSentinel) << c.what;
    }
  }
}

// A dynamically linked program needs descriptors before main to load its
// libraries, so only a static one can be run out of them.
bool IsStatic(const fs::path& program) {
  const std::string image = ReadFile(program);
  Elf64_Ehdr header;
  if (image.size() < sizeof header) return false;
  std::memcpy(&header, image.data(), sizeof header);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const std::size_t at = header.e_phoff + i * sizeof segment;
    if (at + sizeof segment > image.size()) return false;
    std::memcpy(&segment, image.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP) return false;
  }
  return true;
}

TEST(Program, OutOfDescriptorsIsError4) {
  if (!IsStatic(TAVLEN_EXE)) GTEST_SKIP() << "tavlen is linked dynamically";
  ScratchFolder scratch;
  Input("25");
  Launch launch;
  launch.open_files = rlimit{3, 3};  // standard input, output and error only
  const Exit exit = RunTavlen(launch);
  EXPECT_EQ(exit.status, 4);
  EXPECT_EQ(exit.output, Report(4, "0000:0010"));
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

// A FIFO as tavlen.in: the writing end opens without blocking only once the
// program is inside its open of the reading end, by which time its handlers
// are in place. Returns the writing end, or -1 when that never happened.
int OpenFifoWriter() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int writer = -1;
  while ((writer = open("tavlen.in", O_WRONLY | O_NONBLOCK)) == -1 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return writer;
}

// True when the process has not ended after a pause long enough for it to
// have ended if it was going to; the process is not reaped.
bool StillRunningAfterAPause(pid_t pid) {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

TEST(Program, InterruptEndsWithStatus255UnlessItWasIgnored) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "started with SIGINT ignored" : "started with SIGINT as usual");
    ScratchFolder scratch;
    ASSERT_EQ(mkfifo("tavlen.in", 0600), 0);
    int writer = -1;
    bool survived = false;
    Launch launch;
    launch.ignore_interrupt = ignored;
    launch.while_running = [&](pid_t pid) {
      // The program now waits in read(2) for bytes that only come if it
      // outlives the interrupt.
      writer = OpenFifoWriter();
      kill(pid, SIGINT);
      if (!ignored || writer == -1) return;
      // Writing to a FIFO whose reader has gone would end this test with
      // SIGPIPE, so the number goes in only while the program still runs.
      survived = StillRunningAfterAPause(pid);
      if (survived) {
        EXPECT_TRUE(WriteAll(writer, "25\r\n"));
      }
    };
    const Exit exit = RunTavlen(launch);
    if (writer != -1) close(writer);
    ASSERT_NE(writer, -1) << "the program never opened its input";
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
    ASSERT_EQ(mkfifo("tavlen.in", 0600), 0);
    int writer = -1;
    bool waited = false;
    Launch launch;
    launch.while_running = [&](pid_t pid) {
      writer = OpenFifoWriter();
      if (writer == -1) return;
      EXPECT_TRUE(WriteAll(writer, c.first));
      // The writer stays open while the program runs, so an end of file is
      // never what lets it finish; the rest goes in only while it still
      // runs, since a FIFO without a reader would end this test with SIGPIPE.
      waited = StillRunningAfterAPause(pid);
      if (waited && c.rest != nullptr) {
        EXPECT_TRUE(WriteAll(writer, c.rest));
      } else if (waited) {
        // Not meant to wait: let it end, so the failure shows.
        close(writer);
        writer = -2;
      }
    };
    const Exit exit = RunTavlen(launch);
    if (writer >= 0) close(writer);
    ASSERT_NE(writer, -1) << "the program never opened its input";
    EXPECT_EQ(waited, c.waits);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(ReadFile("tavlen.out"), "2\r\n");
  }
}

}  // namespace
}  // namespace tavlen::tests
