// SPDX-License-Identifier: MIT
// The launcher on a POSIX system: fork, redirect, exec, wait.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {

// What the POSIX launcher alone arranges for the process: limits on it,
// set between fork and exec, and a current folder removed there, so that
// it starts in a folder that is gone.
struct PlatformSettings {
  std::optional<std::uint64_t> file_size_limit;
  std::optional<std::uint64_t> open_files_limit;
  bool remove_folder_first = false;
};

namespace {

namespace fs = std::filesystem;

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

void Limit(int resource, const std::optional<std::uint64_t>& limit) {
  if (!limit) return;
  const rlimit value{static_cast<rlim_t>(*limit), static_cast<rlim_t>(*limit)};
  setrlimit(resource, &value);
}

class RunningChild : public Running {
 public:
  explicit RunningChild(pid_t pid) : pid_(pid) {}
  void Interrupt() override { kill(pid_, SIGINT); }
  bool EndsWithin(std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0)
        return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  pid_t pid_;
};

PlatformSettings& SettingsOf(Launch& launch) {
  if (!launch.settings) launch.settings = std::make_shared<PlatformSettings>();
  return *launch.settings;
}

}  // namespace

void LimitFileSize(Launch& launch, std::uint64_t bytes) {
  SettingsOf(launch).file_size_limit = bytes;
}

void LimitOpenFiles(Launch& launch, std::uint64_t count) {
  SettingsOf(launch).open_files_limit = count;
}

void RemoveTheFolderFirst(Launch& launch) {
  SettingsOf(launch).remove_folder_first = true;
}

Exit RunTavlen(const Launch& launch) {
  const PlatformSettings settings = launch.settings ? *launch.settings : PlatformSettings{};
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
#ifdef TAVLEN_EMULATOR
  std::vector<std::string> args = {TAVLEN_EMULATOR};
#else
  std::vector<std::string> args;
#endif
  args.push_back(launch.program.string());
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
    Limit(RLIMIT_FSIZE, settings.file_size_limit);
    Limit(RLIMIT_NOFILE, settings.open_files_limit);
    if (settings.remove_folder_first) rmdir(folder.c_str());
    // exec keeps an ignored disposition, which is how a shell starts a
    // background job of a script.
    if (launch.ignore_interrupt && signal(SIGINT, SIG_IGN) == SIG_ERR) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  const bool broken = launch.output == Launch::Output::kBrokenPipe;
  if (broken) close(pipe_fds[0]);
  if (launch.while_running) {
    RunningChild running(pid);
    launch.while_running(running);
  }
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

FifoInput::FifoInput() {
  MakeFifo("tavlen.in");
}

FifoInput::~FifoInput() {
  Close();
}

// The writing end opens without blocking only once the program is inside
// its open of the reading end, by which time its handlers are in place;
// the program then waits in read(2).
bool FifoInput::WaitForTheReader() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int writer = -1;
  while ((writer = open("tavlen.in", O_WRONLY | O_NONBLOCK)) == -1 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  writer_ = writer;
  return writer != -1;
}

// Writing to a FIFO whose reader has gone would end the test with SIGPIPE,
// so callers write only while the program still runs.
bool FifoInput::Write(std::string_view bytes) {
  const auto fd = static_cast<int>(writer_);
  return fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void FifoInput::Close() {
  if (writer_ >= 0) close(static_cast<int>(writer_));
  writer_ = -1;
}

// Every end-to-end need is met here.
const char* CannotMeet(Need) {
  return nullptr;
}

}  // namespace tavlen::tests
