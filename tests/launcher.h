// SPDX-License-Identifier: MIT
// Runs the program under test as a whole process, with the current folder
// as its own and standard input empty, and collects its standard output and
// how it ended: what a launch asks for and what it gives. Each platform the
// program is built for has a launcher of its own that carries it out (part
// 3 of the porting kit, tests/kit.h); the end-to-end tests are shared.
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
  // Ctrl-C, as the system delivers it to the process.
  virtual void Interrupt() = 0;
  // True when the process ends within the limit; it is not reaped.
  virtual bool EndsWithin(std::chrono::milliseconds limit) = 0;
  // True when the process has not ended after a pause long enough for it to
  // have ended if it was going to. A process that does end, slowly, on a
  // loaded machine can pass for one that waits; never the other way round.
  bool StillRunningAfterAPause() { return !EndsWithin(std::chrono::milliseconds(300)); }
};

// What only some launchers can arrange for the process (tests/kit.h).
struct PlatformSettings;

struct Launch {
  std::filesystem::path program = ProgramUnderTest();
  std::vector<std::string> arguments;
  // Started with Ctrl-C ignored, as a parent that ignores it starts it (a
  // background job of a script).
  bool ignore_interrupt = false;
  // Where standard output goes: a pipe the test reads, or somewhere a write
  // must fail; kClosed is no standard output at all.
  enum class Output { kPipe, kBrokenPipe, kFullDisk, kClosed } output = Output::kPipe;
  // Nothing unless a request of the launcher's has been made (tests/kit.h).
  std::shared_ptr<PlatformSettings> settings;
  std::function<void(Running&)> while_running;
};

}  // namespace tavlen::tests
