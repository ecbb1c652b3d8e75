// SPDX-License-Identifier: MIT
// The launcher on Windows: CreateProcess with standard output on a pipe the
// test reads, inside a test program that Wine runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

// Keeps the test itself alive through the Ctrl-C it sends to its console.
BOOL WINAPI IgnoreInTheTest(DWORD event) {
  return event == CTRL_C_EVENT ? TRUE : FALSE;
}

// Ctrl-C goes to every process of a console, so the test needs one of its
// own for the program to share: a program that Wine runs from a plain
// shell has none. The test keeps its standard handles; the program gets
// them passed explicitly.
void HaveAConsole() {
  static const bool made = [] {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    const bool allocated = AllocConsole() != FALSE;
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, error);
    SetConsoleCtrlHandler(IgnoreInTheTest, TRUE);
    return allocated;
  }();
  if (!made) ADD_FAILURE() << "no console for the program to share";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

class RunningChild : public Running {
 public:
  explicit RunningChild(HANDLE process) : process_(process) {}
  void Interrupt() override {
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
      ADD_FAILURE() << "GenerateConsoleCtrlEvent: " << GetLastError();
  }
  bool EndsWithin(std::chrono::milliseconds limit) override {
    return WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_TIMEOUT;
  }

 private:
  HANDLE process_;
};

HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

// Windows has no limits of these kinds for one process, and never lets a
// process's current folder be removed.
void LimitFileSize(Launch&, std::uint64_t) {
  ADD_FAILURE() << "Windows cannot limit the size of the files a process writes";
}

void LimitOpenFiles(Launch&, std::uint64_t) {
  ADD_FAILURE() << "Windows cannot limit the files a process has open";
}

void RemoveTheFolderFirst(Launch&) {
  ADD_FAILURE() << "Windows cannot start a process in a folder that is gone";
}

Exit RunTavlen(const Launch& launch) {
  if (launch.settings) ADD_FAILURE() << "the launch asks for what Windows cannot do";
  HaveAConsole();

  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, nullptr, 0)) ADD_FAILURE() << "CreatePipe: " << GetLastError();
  HANDLE full = INVALID_HANDLE_VALUE;
  HANDLE out = Inheritable(writer);
  if (launch.output == Launch::Output::kFullDisk) {
    // Wine takes a path that starts with a slash for the host's own.
    full = CreateFileA("/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE) ADD_FAILURE() << "no /dev/full: " << GetLastError();
    out = Inheritable(full);
  }
  if (launch.output == Launch::Output::kClosed) out = nullptr;
  const HANDLE nothing = Inheritable(
      CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  const bool broken = launch.output == Launch::Output::kBrokenPipe;
  if (broken) {
    CloseHandle(reader);
    reader = nullptr;
  }

  std::string command = Quoted(launch.program.string());
  for (const std::string& a : launch.arguments) command += " " + Quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = out;
  startup.hStdError = nullptr;
  PROCESS_INFORMATION process{};
  // The attribute of ignoring Ctrl-C is inherited at the start; the test
  // takes it back for itself right after.
  if (launch.ignore_interrupt) SetConsoleCtrlHandler(nullptr, TRUE);
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  if (launch.ignore_interrupt) SetConsoleCtrlHandler(nullptr, FALSE);
  // Only the program may hold the writing end, or the pipe never ends.
  CloseHandle(writer);
  if (full != INVALID_HANDLE_VALUE) CloseHandle(full);
  CloseHandle(nothing);
  Exit result;
  if (!started) {
    ADD_FAILURE() << "CreateProcess " << command << ": " << GetLastError();
    if (reader != nullptr) CloseHandle(reader);
    return result;
  }
  CloseHandle(process.hThread);
  if (launch.while_running) {
    RunningChild running(process.hProcess);
    launch.while_running(running);
  }
  if (reader != nullptr) {
    char chunk[512];
    DWORD got = 0;
    while (::ReadFile(reader, chunk, sizeof chunk, &got, nullptr) && got > 0)
      result.output.append(chunk, got);
    CloseHandle(reader);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(status);
  return result;
}

// Wine's read of a FIFO with no writer is an end of file at once, where
// Linux's open would wait for one; so the test holds an end that can write
// from before the program starts.
FifoInput::FifoInput() {
  MakeFifo("tavlen.in");
  const HANDLE end =
      CreateFileA("tavlen.in", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (end == INVALID_HANDLE_VALUE) ADD_FAILURE() << "cannot open the FIFO: " << GetLastError();
  writer_ = reinterpret_cast<std::intptr_t>(end);
}

FifoInput::~FifoInput() {
  Close();
}

// Nothing outside the program shows when it has opened its input: with the
// server up it starts in a few hundredths of a second, so after two seconds
// (room for a machine busy with the other tests) it is waiting in its read.
bool FifoInput::WaitForTheReader() {
  Sleep(2000);
  return writer_ != -1;
}

bool FifoInput::Write(std::string_view bytes) {
  DWORD put = 0;
  return writer_ != -1 &&
         ::WriteFile(reinterpret_cast<HANDLE>(writer_), bytes.data(),
                     static_cast<DWORD>(bytes.size()), &put, nullptr) &&
         put == bytes.size();
}

void FifoInput::Close() {
  if (writer_ != -1) CloseHandle(reinterpret_cast<HANDLE>(writer_));
  writer_ = -1;
}

// Every end-to-end need is met here.
const char* CannotMeet(Need) {
  return nullptr;
}

}  // namespace tavlen::tests
