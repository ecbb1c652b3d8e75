// SPDX-License-Identifier: MIT
// The operating-system services the program uses: open, create, read, write
// and close a file handle, write to the console, end the process, and take
// over the keyboard interrupt. One implementation per system sits beside
// this header; the build picks one.
//
// Every service reports failure as an ErrorNumber, never through errno,
// GetLastError or exceptions: each implementation maps its system's own
// failures onto those numbers in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error_number.h"

namespace tavlen::platform {

// The system's own name for an open file (a descriptor, a HANDLE, a DOS
// handle), wide enough for every system's.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// What a handle was opened for. Closing a written file can report a failure
// of writing, which some file systems only find out then.
enum class Use : std::uint8_t { kReading, kWriting };

// Opens an existing file for reading only. A folder is refused with 5: it
// is never a text file.
ErrorNumber OpenReadOnly(const char* name, Handle& handle);

// Creates a file, or cuts an existing one to length 0, for writing.
ErrorNumber CreateOrTruncate(const char* name, Handle& handle);

// Reads up to count bytes; got == 0 with no error is the end of the file.
ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got);

// One transfer of up to count bytes; the caller compares written with count.
ErrorNumber WriteHandle(Handle handle, const void* buffer, std::size_t count, std::size_t& written);

// Releases the handle. The handle is gone afterwards even when this fails.
ErrorNumber CloseHandle(Handle handle, Use use);

// Writes straight to standard output with no buffering in between. A
// failure is swallowed: there is nowhere left to report it.
void ConsoleWrite(const char* text, std::size_t length);

// Takes over the keyboard interrupt (Ctrl-C, Ctrl-Break), which then ends
// the process at once with status 255 and no report, unless the system says
// the program was started with it ignored. Also takes over whatever else
// the system would otherwise handle by ending the process or by asking the
// user, so that every failed call comes back to its caller as a number.
// Keeps what it replaced.
void InstallHandlers();

// Puts back what InstallHandlers replaced, before anything is reported.
// Harmless when nothing was installed.
void RestoreHandlers();

[[noreturn]] void Terminate(std::uint8_t status);

}  // namespace tavlen::platform
