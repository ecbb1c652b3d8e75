// SPDX-License-Identifier: MIT
// The injector on the Win32 seam: each table entry names its call by what
// it is for, asks the rules, and answers for the system or passes it on.
// A failed call sets the thread's last error, as the real call does.
#include <span>
#include <string_view>

#include "platform/win32/syscalls.h"
#include "tests/expected.h"
#include "tests/kit.h"
#include "tests/win32/injector.h"

namespace tavlen::fault {
namespace {

const platform::SystemCalls& Real() {
  return platform::RealSystemCalls();
}

// What the program gets as its standard output: a value no real handle of
// this process has, so that writes to it are known for the console's.
const HANDLE kConsole = LongToHandle(0x7c05);

int Number(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? -1 : HandleToLong(handle);
}

using Handler = int (*)(unsigned long);

}  // namespace

// The table entries. The last error is set last, as the bookkeeping in
// between may touch it.
struct Wrappers {
  // A call answered by its rule: recorded, with the rule's code as the last
  // error.
  static void Refuse(Injector& in, Syscall call, int number, const Rule* rule,
                     std::size_t asked = 0) {
    in.Record(call, number, rule, asked);
    SetLastError(static_cast<DWORD>(rule->fault.error));
  }

  // A call the system answered: recorded, with the system's last error kept.
  static void Passed(Injector& in, Syscall call, int number, const Rule* rule = nullptr,
                     std::size_t asked = 0) {
    const DWORD saved = GetLastError();
    in.Record(call, number, rule, asked);
    SetLastError(saved);
  }

  static HANDLE WINAPI CreateFile(LPCSTR name, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                  DWORD attributes, HANDLE model) {
    Injector& in = Injector::Active();
    const std::string_view path(name);
    Syscall call = Syscall::kStray;
    if (path == kInputFile && access == GENERIC_READ && disposition == OPEN_EXISTING)
      call = Syscall::kOpenInput;
    else if (path == kOutputFile && access == GENERIC_WRITE && disposition == CREATE_ALWAYS)
      call = Syscall::kCreateOutput;
    if (const Rule* rule = in.Match(call)) {
      Refuse(in, call, -1, rule);
      return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle =
        Real().CreateFileA(name, access, share, security, disposition, attributes, model);
    in.Opened(call, Number(handle));
    Passed(in, call, Number(handle));
    return handle;
  }

  static BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got,
                              LPOVERLAPPED overlapped) {
    Injector& in = Injector::Active();
    const int number = Number(handle);
    const Syscall call = in.HandleCall(number, Syscall::kReadInput, Syscall::kStray);
    if (const Rule* rule = in.Match(call)) {
      *got = 0;
      Refuse(in, call, number, rule, count);
      return FALSE;
    }
    const BOOL result = Real().ReadFile(handle, buffer, count, got, overlapped);
    Passed(in, call, number, nullptr, count);
    return result;
  }

  static BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written,
                               LPOVERLAPPED overlapped) {
    Injector& in = Injector::Active();
    const int number = Number(handle);
    const Syscall call = handle == kConsole
                             ? Syscall::kConsole
                             : in.HandleCall(number, Syscall::kStray, Syscall::kWriteOutput);
    const Injector::WritePlan plan = in.PlanWrite(call, count);
    if (plan.fails) {
      *written = 0;
      Refuse(in, call, number, plan.rule, count);
      return FALSE;
    }
    const auto transfer = static_cast<DWORD>(plan.transfer);
    BOOL result = TRUE;
    if (call == Syscall::kConsole) {
      in.KeepConsole(buffer, transfer);
      *written = transfer;
    } else {
      result = Real().WriteFile(handle, buffer, transfer, written, overlapped);
    }
    Passed(in, call, number, plan.rule, count);
    return result;
  }

  // The handle is gone whatever CloseHandle reports, so the real close
  // always happens and a failure is only what the caller is told.
  static BOOL WINAPI CloseHandle(HANDLE handle) {
    Injector& in = Injector::Active();
    const int number = Number(handle);
    const Syscall call = in.HandleCall(number, Syscall::kCloseInput, Syscall::kCloseOutput);
    const Rule* rule = in.Match(call);
    BOOL result = Real().CloseHandle(handle);
    DWORD saved = GetLastError();
    in.Forget(number);
    if (rule != nullptr) {
      result = FALSE;
      saved = static_cast<DWORD>(rule->fault.error);
    }
    in.Record(call, number, rule);
    SetLastError(saved);
    return result;
  }

  static HANDLE WINAPI GetStdHandle(DWORD which) {
    Injector& in = Injector::Active();
    const Syscall call = which == STD_OUTPUT_HANDLE ? kStdHandle : Syscall::kStray;
    if (const Rule* rule = in.Match(call)) {
      Refuse(in, call, -1, rule);
      return INVALID_HANDLE_VALUE;
    }
    in.Record(call, Number(kConsole), nullptr);
    return call == kStdHandle ? kConsole : Real().GetStdHandle(which);
  }

  static BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    Injector& in = Injector::Active();
    const Syscall call = handler != nullptr ? kCtrlHandler : Syscall::kStray;
    if (const Rule* rule = in.Match(call)) {
      Refuse(in, call, -1, rule);
      return FALSE;
    }
    const BOOL result = Real().SetConsoleCtrlHandler(handler, add);
    if (result && add) in.platform().handler = reinterpret_cast<Handler>(handler);
    Passed(in, call, -1);
    return result;
  }

  // Records the status and returns: the test process goes on.
  static VOID WINAPI ExitProcess(UINT status) {
    Injector& in = Injector::Active();
    in.platform().exit_status = static_cast<long>(status);
    in.Record(Syscall::kExitOnInterrupt, -1, in.Match(Syscall::kExitOnInterrupt));
  }
};

const char* PlatformSyscallName(Syscall call) {
  switch (call) {
    case kStdHandle:
      return "GetStdHandle";
    case kCtrlHandler:
      return "SetConsoleCtrlHandler";
    default:
      return nullptr;
  }
}

// Every file call of Windows' is one of the shared ones.
std::span<const PlatformFileCall> PlatformFileCalls() {
  return {};
}

void InstallWrappers(Injector& injector) {
  injector.platform_ = std::make_shared<PlatformState>();
  platform::Sys() = {Wrappers::CreateFile,  Wrappers::ReadFile,     Wrappers::WriteFile,
                     Wrappers::CloseHandle, Wrappers::GetStdHandle, Wrappers::SetConsoleCtrlHandler,
                     Wrappers::ExitProcess};
}

void RemoveWrappers(Injector& injector) {
  platform::Sys() = Real();
  // A failed run leaves its handle open on purpose; the process would
  // release it at its end, so the test does that here.
  if (injector.input_fd_ >= 0) Real().CloseHandle(LongToHandle(injector.input_fd_));
  if (injector.output_fd_ >= 0) Real().CloseHandle(LongToHandle(injector.output_fd_));
  injector.platform_->TakeBackHandler();
}

bool PlatformState::SendControlEvent(unsigned long event) const {
  if (handler == nullptr) return false;
  return handler(event) != FALSE;
}

bool PlatformState::TakeBackHandler() const {
  // Windows refuses to remove a handler that is not registered.
  return handler != nullptr &&
         Real().SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(handler), FALSE);
}

}  // namespace tavlen::fault
