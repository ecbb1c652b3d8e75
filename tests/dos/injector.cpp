// SPDX-License-Identifier: MIT
// The injector on the DOS seam: each int 21h call is named by its function
// and by the name or handle it is given, asks the rules, and goes on to the
// stand-in DOS of tests/dos, which does the file work and fails the calls
// the rules answer, the way DOS fails them.
#include "tests/dos/injector.h"
#include "tests/kit.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/dos/syscalls.h"
#include "solver/run.h"

namespace tavlen::fault {
namespace {

using dos_test::FaultKind;
using platform::FarPointer;
using platform::Registers;

// The stand-in's own table, which the wrappers pass the calls on to.
platform::SystemCalls& Through() {
  static platform::SystemCalls table = platform::Sys();
  return table;
}

// Function 3Dh with AL = 0: read access, in the compatibility sharing mode.
constexpr std::uint8_t kReadAccess = 0x00;
// Function 06h reads the keyboard with DL = FFh instead of writing it.
constexpr std::uint8_t kConsoleRead = 0xFF;

std::uint8_t FunctionOf(const Registers& registers) {
  return static_cast<std::uint8_t>(registers.ax >> 8);
}

std::uint8_t Al(const Registers& registers) {
  return static_cast<std::uint8_t>(registers.ax & 0xFF);
}

std::string_view NameIn(const Registers& registers) {
  return registers.address != nullptr ? static_cast<const char*>(registers.address) : "";
}

}  // namespace

struct Wrappers {
  // What an int 21h call is for. Whatever could harm a file or is no call
  // of the run is a stray: an open of the input other than for reading in
  // the ordinary sharing mode, a create with attributes, a write of nothing
  // (it cuts the file), a transfer on any other handle, 06h reading the
  // keyboard, an unknown function.
  static Syscall Classify(const Injector& in, const Registers& registers) {
    const int handle = registers.bx;
    switch (FunctionOf(registers)) {
      case dos_test::kOpen:
        return NameIn(registers) == kInputName && Al(registers) == kReadAccess ? Syscall::kOpenInput
                                                                               : Syscall::kStray;
      case dos_test::kCreate:
        return NameIn(registers) == kOutputName && registers.cx == 0 ? Syscall::kCreateOutput
                                                                     : Syscall::kStray;
      case dos_test::kRead:
        return in.HandleCall(handle, Syscall::kReadInput, Syscall::kStray);
      case dos_test::kWrite:
        return registers.cx == 0 ? Syscall::kStray
                                 : in.HandleCall(handle, Syscall::kStray, Syscall::kWriteOutput);
      case dos_test::kClose:
        return in.HandleCall(handle, Syscall::kCloseInput, Syscall::kCloseOutput);
      case dos_test::kConsoleIo:
        return (registers.dx & 0xFF) == kConsoleRead ? Syscall::kStray : Syscall::kConsole;
      case dos_test::kTerminate:
        return Syscall::kExitOnInterrupt;
      default:
        return Syscall::kStray;
    }
  }

  static void Int21(Registers& registers) {
    Injector& in = Injector::Active();
    dos_test::FakeDos& dos = in.platform().dos;
    const std::uint8_t function = FunctionOf(registers);
    const Syscall call = Classify(in, registers);
    const int handle = registers.bx;
    // What a transfer asks for is CX as the program set it, before a short
    // write cuts it; function 06h writes the one byte in DL.
    std::size_t asked = 0;
    if (function == dos_test::kRead || function == dos_test::kWrite) asked = registers.cx;
    if (call == Syscall::kConsole) asked = 1;

    // Function 4Ch does not come back to be recorded.
    if (call == Syscall::kExitOnInterrupt) {
      in.Record(call, -1, nullptr);
      Through().Int21(registers);
      return;
    }
    const Rule* rule = nullptr;
    if (call == Syscall::kWriteOutput) {
      const Injector::WritePlan plan = in.PlanWrite(call, registers.cx);
      rule = plan.rule;
      // A short write is DOS writing what fits: it moves fewer bytes and
      // says so, with no failure.
      if (!plan.fails) registers.cx = static_cast<std::uint16_t>(plan.transfer);
    } else {
      rule = in.Match(call);
    }
    if (rule != nullptr && !rule->fault.short_write) {
      // The stand-in fails the call it makes next of this function: with
      // DOS's code, or through the critical-error handler.
      int occurrence = 1;
      for (const dos_test::Call& made : dos.calls())
        occurrence += made.function == function ? 1 : 0;
      dos.Inject({function, occurrence,
                  rule->fault.device ? FaultKind::kCritical : FaultKind::kDosError,
                  static_cast<std::uint16_t>(rule->fault.error)});
    }
    const std::uint8_t console_byte = static_cast<std::uint8_t>(registers.dx & 0xFF);
    Through().Int21(registers);

    int number = -1;
    if (call == Syscall::kOpenInput || call == Syscall::kCreateOutput) {
      if (!registers.carry) number = registers.ax;
      in.Opened(call, number);
    } else if (call == Syscall::kReadInput || call == Syscall::kWriteOutput ||
               call == Syscall::kCloseInput || call == Syscall::kCloseOutput) {
      number = handle;
    }
    if (call == Syscall::kCloseInput || call == Syscall::kCloseOutput) in.Forget(handle);
    if (call == Syscall::kConsole) in.KeepConsole(&console_byte, 1);
    in.Record(call, number, rule, asked);
  }

  // Functions 35h and 25h cannot fail; they are recorded as they go.
  static FarPointer GetVector(std::uint8_t vector) {
    Syscall call = Syscall::kStray;
    if (vector == dos_test::kControlCInt) call = kGetVector23;
    if (vector == dos_test::kCriticalErrorInt) call = kGetVector24;
    Injector::Active().Record(call, -1, nullptr);
    return Through().GetVector(vector);
  }

  static void SetVector(std::uint8_t vector, FarPointer handler) {
    Syscall call = Syscall::kStray;
    if (vector == dos_test::kControlCInt) call = kSetVector23;
    if (vector == dos_test::kCriticalErrorInt) call = kSetVector24;
    Injector::Active().Record(call, -1, nullptr);
    Through().SetVector(vector, handler);
  }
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
    default:
      return nullptr;
  }
}

// Every file call of DOS's is one of the shared ones.
std::span<const PlatformFileCall> PlatformFileCalls() {
  return {};
}

void InstallWrappers(Injector& injector) {
  Through();  // the stand-in's table, kept before it is replaced
  injector.platform_ = std::make_shared<PlatformState>();
  platform::Sys() = {Wrappers::Int21, Wrappers::GetVector, Wrappers::SetVector,
                     Through().ProgramHandler};
}

// What a failed run left open, the stand-in closes as it goes, as DOS does
// at the process end.
void RemoveWrappers(Injector&) {
  platform::Sys() = Through();
}

}  // namespace tavlen::fault
