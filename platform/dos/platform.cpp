// SPDX-License-Identifier: MIT
// The platform layer over DOS's int 21h services. Everything here runs the
// same on DOS and on a development machine against a stand-in DOS: the
// calls themselves go through the table of syscalls.h.
#include "platform/platform.h"

#include "platform/dos/syscalls.h"

volatile std::uint8_t tavlen_critical_raised = 0;
volatile std::uint16_t tavlen_critical_code = 0;

namespace tavlen::platform {
namespace {

using namespace error;

// Open (3Dh) with AL = 0: read access, in the compatibility sharing mode.
constexpr std::uint8_t kReadAccess = 0x00;
// Create (3Ch) with CX = 0: an ordinary file, neither read-only, hidden nor
// system.
constexpr std::uint16_t kOrdinaryAttributes = 0x0000;

// The codes DOS documents: its error codes run from 1 to 5Ah, the fault
// codes it gives int 24h from 0 to 14h.
constexpr std::uint16_t kLastErrorCode = 0x5A;
constexpr std::uint8_t kLastFaultCode = 0x14;

// One call, and the number it ends with. DOS's own code, in AX when the
// carry is set, is the program's number. A device fault is different: DOS
// asks the int 24h handler, which answers "fail" and notes the fault code;
// the call then fails too, with a code of its own in AX (83, the call
// failed through int 24h), so only the handler's note tells the two apart.
// Such a call is 150 plus the fault code, whatever the carry and AX say. A
// set carry is a failure whatever AX holds: a code DOS does not document
// (0, or one past its tables, which a network redirector may give), like a
// fault code past its table, is a general failure, so that no failure ends
// with status 0, 255 or a number the report and the status disagree on.
ErrorNumber Call(Registers& registers) {
  tavlen_critical_raised = 0;
  Sys().Int21(registers);
  if (tavlen_critical_raised != 0) {
    const auto fault = static_cast<std::uint8_t>(tavlen_critical_code & 0xFF);
    return fault <= kLastFaultCode ? static_cast<ErrorNumber>(kDeviceFaults + fault)
                                   : kGeneralFailure;
  }
  if (!registers.carry) return kNone;
  return registers.ax != 0 && registers.ax <= kLastErrorCode ? registers.ax : kGeneralFailure;
}

std::uint16_t DosHandle(Handle handle) {
  return static_cast<std::uint16_t>(handle);
}

// One transfer moves at most what CX counts; the text buffer is far smaller.
std::uint16_t Clamp(std::size_t count) {
  return static_cast<std::uint16_t>(count < 0xFFFF ? count : 0xFFFF);
}

ErrorNumber OpenFile(Registers& registers, const char* name, Handle& handle) {
  registers.address = name;
  if (const ErrorNumber e = Call(registers)) return e;
  handle = registers.ax;
  return kNone;
}

// One read (3Fh) or write (40h) of up to count bytes at address; done is
// the count DOS moved, 0 when the call failed.
ErrorNumber Transfer(Function function, Handle handle, const void* address, std::size_t count,
                     std::size_t& done) {
  done = 0;
  Registers registers;
  registers.ax = Ah(function);
  registers.bx = DosHandle(handle);
  registers.cx = Clamp(count);
  registers.address = address;
  if (const ErrorNumber e = Call(registers)) return e;
  done = registers.ax;
  return kNone;
}

FarPointer previous_control_c;
FarPointer previous_critical_error;
bool handlers_installed = false;

}  // namespace

ErrorNumber OpenReadOnly(const char* name, Handle& handle) {
  // DOS refuses to open a folder as a file itself: nothing to look at here.
  Registers registers;
  registers.ax = Ah(Function::kOpen, kReadAccess);
  return OpenFile(registers, name, handle);
}

ErrorNumber CreateOrTruncate(const char* name, Handle& handle) {
  Registers registers;
  registers.ax = Ah(Function::kCreate);
  registers.cx = kOrdinaryAttributes;
  return OpenFile(registers, name, handle);
}

ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  // DOS moves at most the count asked. A read that says it moved more has
  // either written past the buffer or miscounted, and what it says it read
  // cannot be trusted: the call failed, as one with a code past DOS's
  // tables does, rather than a run going on with bytes that may be wrong.
  const ErrorNumber e = Transfer(Function::kRead, handle, buffer, count, got);
  if (e != kNone || got <= count) return e;
  got = 0;
  return kGeneralFailure;
}

ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  written = 0;
  // Function 40h with CX = 0 writes nothing but cuts the file at the
  // current position.
  if (count == 0) return kNone;
  // A full disk is no failure to DOS: the call succeeds with a smaller
  // count, which the caller compares with what it asked.
  return Transfer(Function::kWrite, handle, buffer, count, written);
}

ErrorNumber CloseHandle(Handle handle, Use /*use*/) {
  Registers registers;
  registers.ax = Ah(Function::kClose);
  registers.bx = DosHandle(handle);
  return Call(registers);
}

void ConsoleWrite(const char* text, std::size_t length) {
  // Function 06h writes DL to standard output with no buffer and no Ctrl-C
  // check, so a redirected report reaches its file. With DL = FFh it reads
  // the keyboard instead; no report holds that byte, and one would be
  // dropped rather than read.
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == 0xFF) continue;
    Registers registers;
    registers.ax = Ah(Function::kConsoleIo);
    registers.dx = byte;
    Sys().Int21(registers);
  }
}

void InstallHandlers() {
  // DOS keeps no handler of the program's after it ends (it puts back the
  // vectors it saved when it started the program), but anything the program
  // itself starts later, or a debugger, would meet them: so they go back at
  // every end, as the program found them. Ctrl-C can come during any call,
  // these among them, and the int 23h handler puts the vectors back: the
  // mark goes up before the first 25h, and the int 23h vector is taken last.
  SystemCalls& sys = Sys();
  previous_control_c = sys.GetVector(kControlCVector);
  previous_critical_error = sys.GetVector(kCriticalErrorVector);
  handlers_installed = true;
  sys.SetVector(kCriticalErrorVector, sys.ProgramHandler(kCriticalErrorVector));
  sys.SetVector(kControlCVector, sys.ProgramHandler(kControlCVector));
}

void RestoreHandlers() {
  // The int 23h vector goes back last, and the mark comes down only after
  // it: a Ctrl-C in between reaches the program's handler, which puts both
  // back again.
  if (!handlers_installed) return;
  Sys().SetVector(kCriticalErrorVector, previous_critical_error);
  Sys().SetVector(kControlCVector, previous_control_c);
  handlers_installed = false;
}

void Terminate(std::uint8_t status) {
  Registers registers;
  registers.ax = Ah(Function::kTerminate, status);
  // Function 4Ch does not come back; asking again keeps the promise of
  // [[noreturn]] with no undefined endless loop should a stand-in return.
  for (;;) Sys().Int21(registers);
}

}  // namespace tavlen::platform

void tavlen_control_c() {
  tavlen::platform::RestoreHandlers();
  tavlen::platform::Terminate(255);
}
