// SPDX-License-Identifier: MIT
// A stand-in for the system call table that fails chosen calls and records
// every call the program makes, named by what it is for (a Syscall): the
// input file, the output file, the console, a signal disposition, the
// console control handler or an interrupt vector; and for a read or a write,
// the bytes it asks for. What each platform supplies for it, its wrappers on
// the seam and the names of its own calls, is part 4 of the porting kit
// (tests/kit.h).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavlen::fault {

// The calls every platform makes, by what they are for in the run, then the
// slots for a platform's own calls (a check of an opened file, a signal
// disposition, a console handler, an interrupt vector), which each platform
// names (tests/kit.h).
enum class Syscall : std::uint8_t {
  kOpenInput,        // open of tavlen.in for reading only
  kReadInput,        // read from the input handle
  kCloseInput,       // close of the input handle
  kCreateOutput,     // open of tavlen.out to create or cut it
  kWriteOutput,      // write to the output handle
  kCloseOutput,      // close of the output handle
  kConsole,          // write to standard output
  kExitOnInterrupt,  // the end of the process, asked for by the keyboard handler
  kStray,            // anything else: writing the input, an unknown path or handle
  kPlatform1,
  kPlatform2,
  kPlatform3,
  kPlatform4,
  kPlatform5,
  kPlatform6,
  kPlatform7,
  kPlatform8,
  kLast = kPlatform8,
};

const char* SyscallName(Syscall call);
std::ostream& operator<<(std::ostream& out, Syscall call);

// A set of Syscall values.
using CallMask = std::uint32_t;
constexpr CallMask Mask(Syscall call) {
  return CallMask{1} << static_cast<unsigned>(call);
}
template <typename... Calls>
constexpr CallMask Mask(Syscall first, Calls... rest) {
  return (Mask(first) | ... | Mask(rest));
}

// What a platform's own call on a file is for, as the shared sweep judges
// it: a part of the input's open, or the look at the current folder that
// tells a missing file from a missing path once that open failed.
enum class FileRole : std::uint8_t {
  kChecksInput,    // looks at what the input's open gave; judged as the open
  kLooksAtFolder,  // looks at the current folder
};
struct PlatformFileCall {
  Syscall call;
  FileRole role;
};
// Every call that works on a file, as opposed to the console, signals and
// handlers: the ones every platform makes and this platform's own.
CallMask FileCalls();
// This platform's own calls on a file that are for role.
CallMask FileCalls(FileRole role);

// What an injected call does instead of its work: fail with error, or (for a
// write) transfer only the first half of the bytes and say so. A device
// fault fails the call the way a system reports trouble with the device
// itself, apart from the call's own codes (a critical-error interrupt),
// with error as the fault's code, which may be 0.
struct Fault {
  int error = 0;
  bool short_write = false;
  bool device = false;
};
constexpr Fault DeviceFault(int code) {
  return {code, false, true};
}

// Makes the calls in `calls` numbered first..last (counted from 1 among the
// calls in that mask) answer with `fault`.
struct Rule {
  CallMask calls;
  int first;
  int last;
  Fault fault;
};
constexpr int kForever = INT_MAX;

// How many bytes a short write transfers: less than asked whenever more than
// one byte is asked for, and never nothing, so a console write that keeps
// coming back short still gets to its end.
constexpr std::size_t ShortCount(std::size_t count) {
  return count > 1 ? (count + 1) / 2 : count;
}

struct Event {
  Syscall call;
  int fd;          // the descriptor or handle given or returned; -1 if none
  Fault injected;  // all zero when the call went through to the kernel
  // The bytes a read or a write asked for, as the program asked (before a
  // short write cut them); 0 for any other call.
  std::size_t asked = 0;
  bool Failed() const { return injected.error != 0 || injected.short_write || injected.device; }
};

struct PlatformState;  // the platform's own (tests/kit.h)

// Installs itself in the program's system call table while it lives, or,
// where the program runs on a machine of the test's own rather than in
// this process, is put to that machine's calls. Only one may live at a
// time. Console output is kept, not written.
class Injector {
 public:
  explicit Injector(std::vector<Rule> rules = {});
  ~Injector();
  Injector(const Injector&) = delete;
  Injector& operator=(const Injector&) = delete;

  const std::vector<Event>& events() const { return events_; }
  const std::string& console() const { return console_; }
  // True when at least one call was answered by a rule.
  bool Fired() const;

  // What this platform's wrappers keep of their own.
  PlatformState& platform() { return *platform_; }

 private:
  friend struct Wrappers;
  friend void InstallWrappers(Injector& injector);
  friend void RemoveWrappers(Injector& injector);

  // The one injector in place, for the wrappers.
  static Injector& Active() { return *active_; }
  static Injector* active_;

  // The rule that answers this call, counting it against every rule.
  const Rule* Match(Syscall call);
  void Record(Syscall call, int fd, const Rule* rule, std::size_t asked = 0);

  // A write of count bytes for call, planned: the rule that answers it
  // (none when a short write could not be short), and how many bytes go
  // through when it does not fail outright.
  struct WritePlan {
    const Rule* rule;
    bool fails;  // fails outright, with rule's error
    std::size_t transfer;
  };
  WritePlan PlanWrite(Syscall call, std::size_t count);
  // Keeps what the program wrote to its standard output.
  void KeepConsole(const void* buffer, std::size_t count);

  // The call a handle given to a transfer or a close is for, by what it was
  // opened as; and a close that lets the handle go.
  Syscall HandleCall(int fd, Syscall on_input, Syscall on_output) const;
  void Forget(int fd);
  // The open of input or output that gave fd.
  void Opened(Syscall call, int fd);

  std::vector<Rule> rules_;
  std::vector<int> seen_;  // calls counted so far, per rule
  std::vector<Event> events_;
  std::string console_;
  int input_fd_ = -1;
  int output_fd_ = -1;
  // Shared, not owned alone, so that the shared half needs no definition.
  std::shared_ptr<PlatformState> platform_;
};

}  // namespace tavlen::fault
