// SPDX-License-Identifier: MIT
// The numbers the platform layers give for a failed file operation. The
// process ends with one as its exit status, and the report line shows it in
// three digits. Every layer passes them as ErrorNumber; the text file layer
// adds its own (textio/textio.h).
#pragma once

#include <cstdint>

namespace tavlen {

using ErrorNumber = std::uint16_t;

namespace error {

inline constexpr ErrorNumber kNone = 0;

// The file services' own numbers.
inline constexpr ErrorNumber kFileNotFound = 2;
inline constexpr ErrorNumber kPathNotFound = 3;
inline constexpr ErrorNumber kTooManyOpenFiles = 4;
inline constexpr ErrorNumber kAccessDenied = 5;
inline constexpr ErrorNumber kInvalidHandle = 6;
inline constexpr ErrorNumber kNoMemory = 8;

// No room left to write: the platform layers give it for the system's disk
// or quota full, and the text file layer for a write that moved fewer bytes
// than asked.
inline constexpr ErrorNumber kDiskFull = 101;

// Device faults: 150 plus the fault's code, where a system numbers its
// device faults (DOS's critical error, Windows' codes from
// ERROR_WRITE_PROTECT on); some have names of their own.
inline constexpr ErrorNumber kDeviceFaults = 150;
inline constexpr ErrorNumber kWriteProtected = kDeviceFaults + 0;
inline constexpr ErrorNumber kDriveNotReady = 152;
inline constexpr ErrorNumber kWriteFault = 160;
inline constexpr ErrorNumber kReadFault = 161;
inline constexpr ErrorNumber kGeneralFailure = 162;

}  // namespace error
}  // namespace tavlen
