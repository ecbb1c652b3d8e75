// SPDX-License-Identifier: MIT
// The numbers the program stops with. A failed file operation reports one
// of these, the process ends with it as its exit status, and the report
// line shows it in three digits. Every layer passes them as ErrorNumber.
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

// The text file layer's: a write that moved fewer bytes than asked, and an
// input token that is no number in range.
inline constexpr ErrorNumber kDiskFull = 101;
inline constexpr ErrorNumber kInvalidNumber = 106;

// Device faults: 150 plus the fault's code.
inline constexpr ErrorNumber kWriteProtected = 150;
inline constexpr ErrorNumber kDriveNotReady = 152;
inline constexpr ErrorNumber kWriteFault = 160;
inline constexpr ErrorNumber kReadFault = 161;
inline constexpr ErrorNumber kGeneralFailure = 162;

}  // namespace error
}  // namespace tavlen
