// SPDX-License-Identifier: MIT
// Runs the program under test as a whole process, with the current folder
// as its own and standard input empty, and collects its standard output and
// how it ended. One launcher per platform the program is built for
// (tests/<platform>/launcher.cpp); the end-to-end tests are shared.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

// The program the end-to-end tests run: the one this build made, unless the
// environment names another (tests/launcher.cpp reads it).
std::filesystem::path ProgramUnderTest();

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

// What only some platforms can arrange for the process, in the terms of the
// launcher that defines it; the shared tests never look inside, and fill it
// through the requests below.
struct PlatformSettings;

struct Launch {
  std::filesystem::path program = ProgramUnderTest();
  std::vector<std::string> arguments;
  // Started with Ctrl-C ignored, as a parent that ignores it starts it: a
  // background job of a script on POSIX, SetConsoleCtrlHandler(NULL, TRUE)
  // in the parent on Windows.
  bool ignore_interrupt = false;
  // Where standard output goes: a pipe the test reads, or somewhere a write
  // must fail. kClosed is a closed descriptor on POSIX and no handle at all
  // on Windows.
  enum class Output { kPipe, kBrokenPipe, kFullDisk, kClosed } output = Output::kPipe;
  // Nothing unless a request below has been made.
  std::shared_ptr<PlatformSettings> settings;
  std::function<void(Running&)> while_running;
};

// Requests that only some launchers can carry out: a limit on the size of
// the files the process writes, on the files it has open at once (standard
// input, output and error among them), and a current folder that is gone by
// the time it starts. A case that makes one has an outcome only on the
// platforms whose launcher can; any other launcher fails the test that asks.
void LimitFileSize(Launch& launch, std::uint64_t bytes);
void LimitOpenFiles(Launch& launch, std::uint64_t count);
void RemoveTheFolderFirst(Launch& launch);

Exit RunTavlen(const Launch& launch = {});

// Runs the program once in each folder, that folder its current folder, as
// the launch of the same place says, and gives back how each run ended, in
// that order. POSIX and Windows run them one after another; DOS runs them
// all in few DOSBox sessions, since starting one costs far more than a run.
std::vector<Exit> RunTavlenInEach(const std::vector<std::filesystem::path>& folders,
                                  const std::vector<Launch>& launches);

// The host's name of the file the program knows as `name` in `folder`. DOS
// names have no case, and DOSBox gives a file it creates an upper-case name
// (TAVLEN.OUT), so there it is the entry whose name matches regardless of
// case; elsewhere the name itself.
std::filesystem::path FileOfTheProgram(const std::filesystem::path& folder, std::string_view name);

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
