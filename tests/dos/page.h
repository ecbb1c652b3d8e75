// SPDX-License-Identifier: MIT
// What the manual page's "On DOS" section and docs/dos.md promise of a run
// of tavlen.com, for the tests that run the image: the start-up's three
// refusals and the number of a code outside DOS's tables.
#pragma once

namespace tavlen::dos_test {

// Not enough memory: the block DOS gave is too small for the stack.
inline constexpr char kNoMemory[] = "Not enough memory\r\n";
inline constexpr int kNoMemoryStatus = 8;
// An 8086, 186 or 286.
inline constexpr char kNo386[] = "tavlen needs a 386 or later\r\n";
inline constexpr int kNo386Status = 11;
// DOS 2; DOS 1 keeps no status, and the program ends there through int 20h.
inline constexpr char kOldDos[] = "tavlen needs DOS 3.0 or later\r\n";
inline constexpr int kOldDosStatus = 10;
// General failure: what an error code outside DOS's tables gives.
inline constexpr int kGeneralFailure = 162;

}  // namespace tavlen::dos_test
