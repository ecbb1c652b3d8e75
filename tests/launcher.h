// SPDX-License-Identifier: MIT
// Runs the built program as a whole process, with the current folder as its
// own and standard input empty, and collects its standard output and how it
// ended. One launcher per platform; the end-to-end tests are shared.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen::tests {

// A cross build runs its tests under an emulator (qemu-user), and the
// kernel cannot exec the program's foreign binary from there, so the
// launcher runs the program through the same emulator, as its first
// arguments.
#ifdef TAVLEN_EMULATOR
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#endif

struct Exit {
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;
  std::string output;  // everything written to standard output
};

// The program while it runs, for a test that acts on it meanwhile.
class Running {
 public:
  virtual ~Running() = default;
  // Ctrl-C: SIGINT to the process, or CTRL_C_EVENT to the console it shares
  // with the test.
  virtual void Interrupt() = 0;
  // True when the process ends within the limit; it is not reaped.
  virtual bool EndsWithin(std::chrono::milliseconds limit) = 0;
  // True when the process has not ended after a pause long enough for it to
  // have ended if it was going to. A process that does end, slowly, on a
  // loaded machine can pass for one that waits; never the other way round.
  bool StillRunningAfterAPause() { return !EndsWithin(std::chrono::milliseconds(300)); }
};

struct Launch {
  std::filesystem::path program = TAVLEN_EXE;
  std::vector<std::string> arguments;
  // Started with Ctrl-C ignored, as a parent that ignores it starts it: a
  // background job of a script on Linux, SetConsoleCtrlHandler(NULL, TRUE)
  // in the parent on Windows.
  bool ignore_interrupt = false;
  // Where standard output goes: a pipe the test reads, or somewhere a write
  // must fail. kClosed is a closed descriptor on Linux and no handle at all
  // on Windows.
  enum class Output { kPipe, kBrokenPipe, kFullDisk, kClosed } output = Output::kPipe;
  // Linux only: limits for the child, and a current folder that is gone.
  std::optional<std::uint64_t> file_size_limit;
  std::optional<std::uint64_t> open_files_limit;
  bool remove_folder_first = false;
  std::function<void(Running&)> while_running;
};

Exit RunTavlen(const Launch& launch = {});

// "tavlen.in" as a FIFO in the current folder, fed by the test.
class FifoInput {
 public:
  FifoInput();
  ~FifoInput();
  FifoInput(const FifoInput&) = delete;
  FifoInput& operator=(const FifoInput&) = delete;

  // Called while the program runs. Returns once the program is inside its
  // read of the FIFO, with the writing end open; false when that never
  // happened.
  bool WaitForTheReader();
  bool Write(std::string_view bytes);
  // Closes the writing end: the program then meets the end of the file.
  void Close();

 private:
  std::intptr_t writer_ = -1;
};

}  // namespace tavlen::tests
