// SPDX-License-Identifier: MIT
// What every platform's injector shares: the names of the calls and how
// rules are matched and calls recorded.
#include <algorithm>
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

}  // namespace tavlen::fault
