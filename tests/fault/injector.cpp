// SPDX-License-Identifier: MIT
// What every platform's injector shares: the names of the calls and how
// rules are matched and calls recorded.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "tests/fault/injector.h"

namespace tavlen::fault {

const char* CallName(Call call) {
  switch (call) {
    case Call::kOpenInput:
      return "open input";
    case Call::kFstatInput:
      return "fstat input";
    case Call::kStatFolder:
      return "stat folder";
    case Call::kReadInput:
      return "read input";
    case Call::kCloseInput:
      return "close input";
    case Call::kCreateOutput:
      return "create output";
    case Call::kWriteOutput:
      return "write output";
    case Call::kCloseOutput:
      return "close output";
    case Call::kConsole:
      return "console";
    case Call::kSigPipe:
      return "sigaction SIGPIPE";
    case Call::kSigFileSize:
      return "sigaction SIGXFSZ";
    case Call::kSigInterrupt:
      return "sigaction SIGINT";
    case Call::kStdHandle:
      return "GetStdHandle";
    case Call::kCtrlHandler:
      return "SetConsoleCtrlHandler";
    case Call::kGetVector23:
      return "get vector 23h";
    case Call::kGetVector24:
      return "get vector 24h";
    case Call::kSetVector23:
      return "set vector 23h";
    case Call::kSetVector24:
      return "set vector 24h";
    case Call::kExitProcess:
      return "ExitProcess";
    case Call::kStray:
      return "stray";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, Call call) {
  return out << CallName(call);
}

Injector* Injector::active_ = nullptr;

Injector::Injector(std::vector<Rule> rules) : rules_(std::move(rules)), seen_(rules_.size(), 0) {
  if (active_ != nullptr) std::abort();
  active_ = this;
  Install();
}

Injector::~Injector() {
  Uninstall();
  active_ = nullptr;
}

bool Injector::Fired() const {
  return std::any_of(events_.begin(), events_.end(), [](const Event& e) { return e.Failed(); });
}

const Rule* Injector::Match(Call call) {
  const Rule* answer = nullptr;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if ((rules_[i].calls & Mask(call)) == 0) continue;
    const int number = ++seen_[i];
    if (answer == nullptr && number >= rules_[i].first && number <= rules_[i].last)
      answer = &rules_[i];
  }
  return answer;
}

void Injector::Record(Call call, int fd, const Rule* rule) {
  events_.push_back({call, fd, rule != nullptr ? rule->fault : Fault{}});
}

Injector::WritePlan Injector::PlanWrite(Call call, std::size_t count) {
  const Rule* rule = Match(call);
  if (rule != nullptr && rule->fault.short_write && ShortCount(count) == count) rule = nullptr;
  if (rule != nullptr && !rule->fault.short_write) return {rule, true, 0};
  return {rule, false, rule != nullptr ? ShortCount(count) : count};
}

void Injector::KeepConsole(const void* buffer, std::size_t count) {
  console_.append(static_cast<const char*>(buffer), count);
}

Call Injector::HandleCall(int fd, Call on_input, Call on_output) const {
  if (fd >= 0 && fd == input_fd_) return on_input;
  if (fd >= 0 && fd == output_fd_) return on_output;
  return Call::kStray;
}

void Injector::Forget(int fd) {
  if (fd == input_fd_) input_fd_ = -1;
  if (fd == output_fd_) output_fd_ = -1;
}

void Injector::Opened(Call call, int fd) {
  if (fd < 0) return;
  if (call == Call::kOpenInput) input_fd_ = fd;
  if (call == Call::kCreateOutput) output_fd_ = fd;
}

}  // namespace tavlen::fault
