// SPDX-License-Identifier: MIT
// The injector on DOS: tavlen.com, as the build made it, runs on the
// emulated PC with the DOS model answering int 21h. Each call is named by
// its function and by the name or handle it is given, asks the rules as it
// begins, and the model fails the calls they answer the way DOS fails them:
// with DOS's code, through the critical-error handler, or by writing what
// fits.
#include "tests/dos/injector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/expected.h"
#include "tests/kit.h"

namespace tavlen::fault {
namespace {

using dos_test::Call;
using dos_test::CallFault;
using dos_test::DosRegisters;
using dos_test::FaultKind;

// Function 3Dh with AL = 0: read access, in the compatibility sharing mode.
constexpr std::uint8_t kReadAccess = 0x00;
// Function 06h reads the keyboard with DL = FFh instead of writing it.
constexpr std::uint8_t kConsoleRead = 0xFF;

const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> image = dos_test::ReadImage(TAVLEN_DOS_COM);
  return image;
}

}  // namespace

struct Wrappers final : dos_test::CallWatcher {
  explicit Wrappers(Injector& injector) : in(injector) {}

  // What an int 21h call is for. Whatever could harm a file or is no call
  // of the run is a stray: an open of the input other than for reading in
  // the ordinary sharing mode, a create with attributes, a write of nothing
  // (it cuts the file), a transfer on any other handle, 06h reading the
  // keyboard, a vector other than the two, 30h with AL other than 0, an
  // unknown function.
  Syscall Classify(const Call& call) const {
    const auto vector = [&call](Syscall control_c, Syscall critical_error) {
      if (call.al == dos_test::kControlCInt) return control_c;
      if (call.al == dos_test::kCriticalErrorInt) return critical_error;
      return Syscall::kStray;
    };
    switch (call.function) {
      case dos_test::kOpen:
        return call.name == kInputFile && call.al == kReadAccess ? Syscall::kOpenInput
                                                                 : Syscall::kStray;
      case dos_test::kCreate:
        return call.name == kOutputFile && call.cx == 0 ? Syscall::kCreateOutput : Syscall::kStray;
      case dos_test::kRead:
        return in.HandleCall(call.bx, Syscall::kReadInput, Syscall::kStray);
      case dos_test::kWrite:
        return call.cx == 0 ? Syscall::kStray
                            : in.HandleCall(call.bx, Syscall::kStray, Syscall::kWriteOutput);
      case dos_test::kClose:
        return in.HandleCall(call.bx, Syscall::kCloseInput, Syscall::kCloseOutput);
      case dos_test::kConsoleIo:
        return call.dl == kConsoleRead ? Syscall::kStray : Syscall::kConsole;
      case dos_test::kGetVector:
        return vector(kGetVector23, kGetVector24);
      case dos_test::kSetVector:
        return vector(kSetVector23, kSetVector24);
      case dos_test::kGetVersion:
        return call.al == 0 ? kGetVersion : Syscall::kStray;
      default:
        return Syscall::kStray;
    }
  }

  // Function 4Ch is the run's end, whose AL is its status: no call of the
  // run's to record.
  std::optional<CallFault> Begin(std::size_t index, const Call& call) override {
    if (call.function == dos_test::kTerminate) return std::nullopt;
    const Syscall what = Classify(call);
    // What a transfer asks for is CX as the program set it, before a short
    // write cuts it; function 06h writes the one byte in DL.
    std::size_t asked = 0;
    if (call.function == dos_test::kRead || call.function == dos_test::kWrite) asked = call.cx;
    if (what == Syscall::kConsole) asked = 1;
    const Rule* rule = nullptr;
    if (what == Syscall::kWriteOutput)
      rule = in.PlanWrite(what, call.cx).rule;
    else
      rule = in.Match(what);
    // A transfer or a close is recorded with the handle it is given, an
    // open with the one it gives back.
    const bool on_handle = call.function == dos_test::kRead || call.function == dos_test::kWrite ||
                           call.function == dos_test::kClose;
    if (event_of.size() <= index) event_of.resize(index + 1, kNoEvent);
    event_of[index] = in.events_.size();
    in.Record(what, on_handle ? call.bx : -1, rule, asked);
    handle_of.resize(event_of.size());
    handle_of[index] = call.bx;
    if (rule == nullptr) return std::nullopt;
    // A short write is DOS writing what fits: fewer bytes, no failure.
    if (rule->fault.short_write) return CallFault{FaultKind::kShortWrite};
    return CallFault{rule->fault.device ? FaultKind::kCritical : FaultKind::kDosError,
                     static_cast<std::uint16_t>(rule->fault.error)};
  }

  void End(std::size_t index, const DosRegisters& registers) override {
    if (index >= event_of.size() || event_of[index] == kNoEvent) return;
    Event& event = in.events_[event_of[index]];
    const int handle = handle_of[index];
    switch (event.call) {
      case Syscall::kOpenInput:
      case Syscall::kCreateOutput:
        event.fd = registers.carry ? -1 : registers.ax;
        in.Opened(event.call, event.fd);
        break;
      case Syscall::kCloseInput:
      case Syscall::kCloseOutput:
        in.Forget(handle);
        break;
      case Syscall::kConsole:
        if (!event.Failed()) {
          const auto byte = static_cast<char>(registers.dx & 0xFF);
          in.KeepConsole(&byte, 1);
        }
        break;
      default:
        break;
    }
  }

  static constexpr std::size_t kNoEvent = static_cast<std::size_t>(-1);
  Injector& in;
  std::vector<std::size_t> event_of;  // per call of the run, the event it is recorded as
  std::vector<int> handle_of;         // per call, BX as the program gave it
};

const char* PlatformSyscallName(Syscall call) {
  switch (call) {
    case kGetVector23:
      return "get vector 23h";
    case kGetVector24:
      return "get vector 24h";
    case kSetVector23:
      return "set vector 23h";
    case kSetVector24:
      return "set vector 24h";
    case kGetVersion:
      return "get version";
    default:
      return nullptr;
  }
}

// Every file call of DOS's is one of the shared ones.
std::span<const PlatformFileCall> PlatformFileCalls() {
  return {};
}

// The program is not in this process: the watcher is put to the emulated
// PC's calls for the run instead.
void InstallWrappers(Injector& injector) {
  injector.platform_ = std::make_shared<PlatformState>();
}

// What a failed run left open, the model closes as it goes, as DOS does at
// the process end.
void RemoveWrappers(Injector& /*injector*/) {}

dos_test::PcOutcome RunImageUnder(Injector& injector) {
  Wrappers watcher(injector);
  dos_test::PcSetup setup;
  setup.watcher = &watcher;
  return dos_test::RunOnPc(Image(), setup);
}

bool ImageIsThere() {
  return !Image().empty();
}

}  // namespace tavlen::fault
