// SPDX-License-Identifier: MIT
// What every platform's injector shares: the names of the calls every
// platform makes, the file calls, and how rules are matched and calls
// recorded.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "tests/fault/injector.h"
#include "tests/kit.h"

namespace tavlen::fault {

// Turns each intercepted call into an answer and a record of it. A rule is looked up first, by
// Match or, for writes, by PlanWrite, and Record then logs the call with the fault it was given.
// Opened notes the input and output descriptors, by which HandleCall tells later calls apart until
// Forget drops them.
const char* SyscallName(Syscall call) {
  switch (call) {
    case Syscall::kOpenInput:
      return "open input";
    case Syscall::kReadInput:
      return "read input";
    case Syscall::kCloseInput:
      return "close input";
    case Syscall::kCreateOutput:
      return "create output";
    case Syscall::kWriteOutput:
      return "write output";
    case Syscall::kCloseOutput:
      return "close output";
    case Syscall::kConsole:
      return "console";
    case Syscall::kExitOnInterrupt:
      return "exit on interrupt";
    case Syscall::kStray:
      return "stray";
    default:
      break;
  }
  const char* name = PlatformSyscallName(call);
  return name != nullptr ? name : "?";
}

CallMask FileCalls() {
  CallMask calls = Mask(Syscall::kOpenInput, Syscall::kReadInput, Syscall::kCloseInput,
                        Syscall::kCreateOutput, Syscall::kWriteOutput, Syscall::kCloseOutput);
  for (const PlatformFileCall& own : PlatformFileCalls()) calls |= Mask(own.call);
  return calls;
}

CallMask FileCalls(FileRole role) {
  CallMask calls = 0;
  for (const PlatformFileCall& own : PlatformFileCalls())
    if (own.role == role) calls |= Mask(own.call);
  return calls;
}

std::ostream& operator<<(std::ostream& out, Syscall call) {
  return out << SyscallName(call);
}

Injector* Injector::active_ = nullptr;

// seen_ is sized from rules_, as the parameter has been moved from by then; this needs rules_
// declared before seen_.
Injector::Injector(std::vector<Rule> rules) : rules_(std::move(rules)), seen_(rules_.size(), 0) {
  if (active_ != nullptr) std::abort();
  // Set before the wrappers go in and cleared after they come out, since Active() dereferences it
  // unchecked.
  active_ = this;
  InstallWrappers(*this);
}

Injector::~Injector() {
  RemoveWrappers(*this);
  active_ = nullptr;
}

bool Injector::Fired() const {
  return std::any_of(events_.begin(), events_.end(), [](const Event& e) { return e.Failed(); });
}

const Rule* Injector::Match(Syscall call) {
  const Rule* answer = nullptr;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if ((rules_[i].calls & Mask(call)) == 0) continue;
    // Counting goes on after an answer is found. With two rules on reads, 1..1 and 2..2, the first
    // read also counts as 1 for the second rule, so the second read reaches 2 and fires it.
    const int number = ++seen_[i];
    if (answer == nullptr && number >= rules_[i].first && number <= rules_[i].last)
      answer = &rules_[i];
  }
  return answer;
}

void Injector::Record(Syscall call, int fd, const Rule* rule, std::size_t asked) {
  events_.push_back({call, fd, rule != nullptr ? rule->fault : Fault{}, asked});
}

Injector::WritePlan Injector::PlanWrite(Syscall call, std::size_t count) {
  const Rule* rule = Match(call);
  // Five bytes are cut to three, but one byte or none cannot be cut, so the rule is dropped and
  // the write goes through whole, though Match has already counted it.
  if (rule != nullptr && rule->fault.short_write && ShortCount(count) == count) rule = nullptr;
  if (rule != nullptr && !rule->fault.short_write) return {rule, true, 0};
  return {rule, false, rule != nullptr ? ShortCount(count) : count};
}

void Injector::KeepConsole(const void* buffer, std::size_t count) {
  console_.append(static_cast<const char*>(buffer), count);
}

Syscall Injector::HandleCall(int fd, Syscall on_input, Syscall on_output) const {
  // An unopened side holds -1, so without the sign check a descriptor of -1 would pass for the
  // input.
  if (fd >= 0 && fd == input_fd_) return on_input;
  if (fd >= 0 && fd == output_fd_) return on_output;
  return Syscall::kStray;
}

void Injector::Forget(int fd) {
  if (fd == input_fd_) input_fd_ = -1;
  if (fd == output_fd_) output_fd_ = -1;
}

void Injector::Opened(Syscall call, int fd) {
  if (fd < 0) return;
  if (call == Syscall::kOpenInput) input_fd_ = fd;
  if (call == Syscall::kCreateOutput) output_fd_ = fd;
}

}  // namespace tavlen::fault
