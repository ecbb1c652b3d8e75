// Stand-in for the few operating-system services the program was written
// against: open, create, read, write and close a file handle, write to the
// console, end the process, and take over the keyboard interrupt.
//
// Every service reports failure as an error number in the program's own
// numbering (the table in the README), never through errno or exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlen::platform {

using Handle = int;
using ErrorNumber = std::uint16_t;

// Opens an existing file for reading only. A folder is refused with 5, as
// the original system never opened one as a file.
ErrorNumber OpenReadOnly(const char* name, Handle& handle);

// Creates a file, or cuts an existing one to length 0, for writing.
ErrorNumber CreateOrTruncate(const char* name, Handle& handle);

// Reads up to count bytes; got == 0 with no error is the end of the file.
ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got);

// One transfer of up to count bytes; the caller compares written with count.
ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count, std::size_t& written);

// Releases the handle. The handle is gone afterwards even when this fails.
ErrorNumber CloseHandle(Handle handle);

// Writes straight to standard output with no buffering in between. A
// failure is swallowed: there is nowhere left to report it.
void ConsoleWrite(const char* text, std::size_t length);

// Installs the keyboard-interrupt handler (which ends the process with
// status 255) and keeps the disposition it replaced; ignores SIGPIPE and
// SIGXFSZ for good, so those failures come back from write(2) as numbers.
void InstallHandlers();

// Puts back what InstallHandlers replaced. Harmless when nothing was installed.
void RestoreHandlers();

[[noreturn]] void Terminate(std::uint8_t status);

}  // namespace tavlen::platform
