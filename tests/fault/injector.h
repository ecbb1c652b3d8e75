// SPDX-License-Identifier: MIT
// A stand-in for the system call table that fails chosen calls and records
// every call the program makes, named by what it is for: the input file, the
// output file, the console, a signal disposition or the console control
// handler. One implementation per platform seam.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tavlen::fault {

enum class Call : std::uint8_t {
  kOpenInput,     // open of tavlen.in for reading only
  kFstatInput,    // fstat of the input handle
  kStatFolder,    // stat of the current folder
  kReadInput,     // read from the input handle
  kCloseInput,    // close of the input handle
  kCreateOutput,  // open of tavlen.out to create or cut it
  kWriteOutput,   // write to the output handle
  kCloseOutput,   // close of the output handle
  kConsole,       // write to standard output
  kSigPipe,       // sigaction for SIGPIPE
  kSigFileSize,   // sigaction for SIGXFSZ
  kSigInterrupt,  // sigaction for SIGINT
  kStdHandle,     // GetStdHandle for standard output
  kCtrlHandler,   // SetConsoleCtrlHandler for the program's handler
  kExitProcess,   // ExitProcess, asked for by the control handler
  kStray,         // anything else: writing the input, an unknown path or handle
};

const char* CallName(Call call);
std::ostream& operator<<(std::ostream& out, Call call);

// A set of Call values.
using CallMask = std::uint32_t;
constexpr CallMask Mask(Call call) {
  return CallMask{1} << static_cast<unsigned>(call);
}
template <typename... Calls>
constexpr CallMask Mask(Call first, Calls... rest) {
  return (Mask(first) | ... | Mask(rest));
}

// Every call that works on a file, as opposed to the console and signals.
constexpr CallMask kFileCalls =
    Mask(Call::kOpenInput, Call::kFstatInput, Call::kStatFolder, Call::kReadInput,
         Call::kCloseInput, Call::kCreateOutput, Call::kWriteOutput, Call::kCloseOutput);

// What an injected call does instead of its work: fail with error, or (for a
// write) transfer only the first half of the bytes and say so.
struct Fault {
  int error = 0;
  bool short_write = false;
};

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
  Call call;
  int fd;          // the descriptor or handle given or returned; -1 if none
  Fault injected;  // all zero when the call went through to the kernel
  bool Failed() const { return injected.error != 0 || injected.short_write; }
};

// Installs itself in the program's system call table while it lives. Only
// one may live at a time. Console output is kept, not written.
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

#if defined(_WIN32)
  // Calls the console control handler the program last registered, as
  // Windows would on its own thread, and returns what it returned; false
  // when none was ever registered.
  bool SendControlEvent(unsigned long event);
  // The status the program asked ExitProcess for through the seam; -1 when
  // it asked for none.
  long exit_status() const {
    return exit_status_;
  }
  // True when the program's handler was still registered with Windows;
  // takes it out if so.
  bool TakeBackHandler();
#endif

 private:
  friend struct Wrappers;

  // The rule that answers this call, counting it against every rule.
  const Rule* Match(Call call);
  void Record(Call call, int fd, const Rule* rule);

  std::vector<Rule> rules_;
  std::vector<int> seen_;  // calls counted so far, per rule
  std::vector<Event> events_;
  std::string console_;
  int input_fd_ = -1;
  int output_fd_ = -1;
#if defined(_WIN32)
  int (*handler_)(unsigned long) = nullptr;
  long exit_status_ = -1;
#endif
};

}  // namespace tavlen::fault
