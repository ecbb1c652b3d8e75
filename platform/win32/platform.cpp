// SPDX-License-Identifier: MIT
#include "platform/platform.h"

#include <algorithm>

#include "platform/win32/syscalls.h"

namespace tavlen::platform {
namespace {

using namespace error;

// Wrapped so the table holds plain functions whatever the headers declare
// them as (ExitProcess is marked as never returning).
VOID WINAPI RealExitProcess(UINT status) {
  ::ExitProcess(status);
}

constexpr SystemCalls kReal = {
    ::CreateFileA,           ::ReadFile,      ::WriteFile, ::CloseHandle, ::GetStdHandle,
    ::SetConsoleCtrlHandler, RealExitProcess,
};

SystemCalls live = kReal;

// The same code can mean different things depending on the call: a full
// disk refuses a create, but makes a write fall short.
enum class Service { kOpenRead, kCreate, kRead, kWrite, kCloseInput, kCloseOutput };

// Windows' own codes for file calls are the program's numbers: the DOS-era
// codes keep their values, and the device faults 19 to 31 are 150 and up.
ErrorNumber NumberFor(Service service, DWORD code) {
  const bool writing = service == Service::kWrite || service == Service::kCloseOutput;
  if (code == ERROR_OUTOFMEMORY) return kNoMemory;
  if ((code >= ERROR_INVALID_FUNCTION && code <= ERROR_NO_MORE_FILES) ||
      (code >= ERROR_SHARING_VIOLATION && code <= ERROR_SHARING_BUFFER_EXCEEDED))
    return static_cast<ErrorNumber>(code);
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_GEN_FAILURE)
    return static_cast<ErrorNumber>(kDeviceFaults + (code - ERROR_WRITE_PROTECT));
  switch (code) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      // A create that finds no room is refused, like any other create that
      // cannot be done: 5. Once bytes are on their way the disk is full.
      if (service == Service::kCreate) return kAccessDenied;
      return writing ? kDiskFull : kGeneralFailure;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME:  // a link loop
    case ERROR_DIRECTORY:              // a path through something not a folder
      return kPathNotFound;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      // The reader of a pipe has gone: writing can never succeed again.
      return service == Service::kWrite ? kWriteFault : kGeneralFailure;
    default:
      return kGeneralFailure;
  }
}

HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

ErrorNumber OpenFile(const char* name, DWORD access, DWORD share, DWORD disposition,
                     Service service, Handle& handle) {
  // The ANSI call takes the name as the bytes it is, in the system's code
  // page, as every other call of this program takes bytes. Without
  // FILE_FLAG_BACKUP_SEMANTICS Windows refuses to open a folder as a file,
  // with ERROR_ACCESS_DENIED: a folder is 5 here with no look of our own.
  const HANDLE opened =
      live.CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return NumberFor(service, ::GetLastError());
  handle = reinterpret_cast<Handle>(opened);
  return kNone;
}

// One call moves at most what a DWORD counts; the text buffer is far smaller.
DWORD Clamp(std::size_t count) {
  return static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
}

bool interrupt_installed = false;

// Windows calls this on a thread of its own. Ctrl-C and Ctrl-Break end the
// run with 255 and no report; the other events (the console closed, logoff,
// shutdown) go on to the default handler, as other signals do on Linux. A
// process started with Ctrl-C ignored never gets here for Ctrl-C: Windows
// keeps the inherited attribute apart from the handler list and calls no
// handler for Ctrl-C while it is set, so it stays ignored. Ctrl-Break is
// never ignored.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  live.SetConsoleCtrlHandler(OnControl, FALSE);
  live.ExitProcess(255);
  return TRUE;
}

}  // namespace

SystemCalls& Sys() {
  return live;
}
const SystemCalls& RealSystemCalls() {
  return kReal;
}

ErrorNumber OpenReadOnly(const char* name, Handle& handle) {
  // Others may go on reading and writing the file meanwhile, as on Linux,
  // where nothing locks it; a file another program holds open for writing
  // can still be read.
  return OpenFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                  Service::kOpenRead, handle);
}

ErrorNumber CreateOrTruncate(const char* name, Handle& handle) {
  // Others may read the file while it is written; a second writer is
  // refused with Windows' own sharing violation, 32.
  return OpenFile(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, Service::kCreate, handle);
}

ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  DWORD n = 0;
  got = 0;
  if (!live.ReadFile(Native(handle), buffer, Clamp(count), &n, nullptr)) {
    const DWORD code = ::GetLastError();
    // A pipe whose writer has gone has ended, as read(2) returning 0 does.
    if (code == ERROR_BROKEN_PIPE) return kNone;
    return NumberFor(Service::kRead, code);
  }
  got = n;
  return kNone;
}

ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  DWORD n = 0;
  written = 0;
  if (!live.WriteFile(Native(handle), buffer, Clamp(count), &n, nullptr))
    return NumberFor(Service::kWrite, ::GetLastError());
  written = n;
  return kNone;
}

ErrorNumber CloseHandle(Handle handle, Use use) {
  if (!live.CloseHandle(Native(handle)))
    return NumberFor(use == Use::kWriting ? Service::kCloseOutput : Service::kCloseInput,
                     ::GetLastError());
  return kNone;
}

void ConsoleWrite(const char* text, std::size_t length) {
  // A program started with no standard output has none to write to; one
  // whose handle is closed or not valid gets a failed write. Either way the
  // report is dropped and nothing else changes.
  const HANDLE out = live.GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (length > 0) {
    DWORD n = 0;
    if (!live.WriteFile(out, text, Clamp(length), &n, nullptr) || n == 0) return;
    text += n;
    length -= n;
  }
}

void InstallHandlers() {
  // Windows has no signal for a broken pipe or a file size limit: a write
  // simply fails, with a code. Only the keyboard interrupt needs a handler.
  // The program's entry point has put it in already (start.cpp); a second
  // registration would make a second entry in the handler list.
  if (interrupt_installed) return;
  if (live.SetConsoleCtrlHandler(OnControl, TRUE)) interrupt_installed = true;
}

void RestoreHandlers() {
  if (!interrupt_installed) return;
  live.SetConsoleCtrlHandler(OnControl, FALSE);
  interrupt_installed = false;
}

void Terminate(std::uint8_t status) {
  ::ExitProcess(status);
}

}  // namespace tavlen::platform
