// SPDX-License-Identifier: MIT
#include <windows.h>

#include <vector>

#include "tests/fault/oracle.h"
#include "tests/kit.h"
#include "tests/win32/injector.h"

namespace tavlen::fault {

// Holds the answers expected on Windows when a file call is made to fail, as tables of constants.
// OracleRows gives, for a Windows code, the program's number at six points, so one code can have
// several answers: 112 is 162 on opening the input, 5 on creating the output and 101 on writing
// it. The list of calls in an undisturbed run gives the order in which faults can strike, and the
// two case tables pair faults with a number written out by hand. The tables live in static storage
// and are not changed after they are built, so the functions can be called in any order and their
// spans stay valid.
std::span<const OracleRow> OracleRows() {
  // Windows' codes for file calls are the program's numbers: the DOS-era
  // codes 1 to 18 and the sharing codes 32 to 36 as they are, 14 as 8, the
  // device faults 19 to 31 as 150 and up. A broken pipe on a read is the end
  // of the file, no failure at all.
  // clang-format off
  static constexpr OracleRow kRows[] = {
      // name                          code  open create read write close-in close-out
      {"ERROR_INVALID_FUNCTION",          1,    1,    1,    1,    1,    1,    1},
      {"ERROR_FILE_NOT_FOUND",            2,    2,    2,    2,    2,    2,    2},
      {"ERROR_PATH_NOT_FOUND",            3,    3,    3,    3,    3,    3,    3},
      {"ERROR_TOO_MANY_OPEN_FILES",       4,    4,    4,    4,    4,    4,    4},
      {"ERROR_ACCESS_DENIED",             5,    5,    5,    5,    5,    5,    5},
      {"ERROR_INVALID_HANDLE",            6,    6,    6,    6,    6,    6,    6},
      {"ERROR_ARENA_TRASHED",             7,    7,    7,    7,    7,    7,    7},
      {"ERROR_NOT_ENOUGH_MEMORY",         8,    8,    8,    8,    8,    8,    8},
      {"ERROR_INVALID_BLOCK",             9,    9,    9,    9,    9,    9,    9},
      {"ERROR_BAD_ENVIRONMENT",          10,   10,   10,   10,   10,   10,   10},
      {"ERROR_BAD_FORMAT",               11,   11,   11,   11,   11,   11,   11},
      {"ERROR_INVALID_ACCESS",           12,   12,   12,   12,   12,   12,   12},
      {"ERROR_INVALID_DATA",             13,   13,   13,   13,   13,   13,   13},
      {"ERROR_OUTOFMEMORY",              14,    8,    8,    8,    8,    8,    8},
      {"ERROR_INVALID_DRIVE",            15,   15,   15,   15,   15,   15,   15},
      {"ERROR_CURRENT_DIRECTORY",        16,   16,   16,   16,   16,   16,   16},
      {"ERROR_NOT_SAME_DEVICE",          17,   17,   17,   17,   17,   17,   17},
      {"ERROR_NO_MORE_FILES",            18,   18,   18,   18,   18,   18,   18},
      {"ERROR_WRITE_PROTECT",            19,  150,  150,  150,  150,  150,  150},
      {"ERROR_BAD_UNIT",                 20,  151,  151,  151,  151,  151,  151},
      {"ERROR_NOT_READY",                21,  152,  152,  152,  152,  152,  152},
      {"ERROR_BAD_COMMAND",              22,  153,  153,  153,  153,  153,  153},
      {"ERROR_CRC",                      23,  154,  154,  154,  154,  154,  154},
      {"ERROR_BAD_LENGTH",               24,  155,  155,  155,  155,  155,  155},
      {"ERROR_SEEK",                     25,  156,  156,  156,  156,  156,  156},
      {"ERROR_NOT_DOS_DISK",             26,  157,  157,  157,  157,  157,  157},
      {"ERROR_SECTOR_NOT_FOUND",         27,  158,  158,  158,  158,  158,  158},
      {"ERROR_OUT_OF_PAPER",             28,  159,  159,  159,  159,  159,  159},
      {"ERROR_WRITE_FAULT",              29,  160,  160,  160,  160,  160,  160},
      {"ERROR_READ_FAULT",               30,  161,  161,  161,  161,  161,  161},
      {"ERROR_GEN_FAILURE",              31,  162,  162,  162,  162,  162,  162},
      {"ERROR_SHARING_VIOLATION",        32,   32,   32,   32,   32,   32,   32},
      {"ERROR_LOCK_VIOLATION",           33,   33,   33,   33,   33,   33,   33},
      {"ERROR_WRONG_DISK",               34,   34,   34,   34,   34,   34,   34},
      {"code_35",                        35,   35,   35,   35,   35,   35,   35},
      {"ERROR_SHARING_BUFFER_EXCEEDED",  36,   36,   36,   36,   36,   36,   36},
      {"ERROR_HANDLE_DISK_FULL",         39,  162,    5,  162,  101,  162,  101},
      {"ERROR_DISK_FULL",               112,  162,    5,  162,  101,  162,  101},
      {"ERROR_INVALID_NAME",            123,    3,    3,    3,    3,    3,    3},
      {"ERROR_BAD_PATHNAME",            161,    3,    3,    3,    3,    3,    3},
      {"ERROR_FILENAME_EXCED_RANGE",    206,    3,    3,    3,    3,    3,    3},
      {"ERROR_CANT_RESOLVE_FILENAME",  1921,    3,    3,    3,    3,    3,    3},
      {"ERROR_DIRECTORY",               267,    3,    3,    3,    3,    3,    3},
      {"ERROR_BROKEN_PIPE",             109,  162,  162,    0,  160,  162,  162},
      {"ERROR_NO_DATA",                 232,  162,  162,  162,  160,  162,  162},
      {"ERROR_PIPE_NOT_CONNECTED",      233,  162,  162,  162,  160,  162,  162},
      {"ERROR_INVALID_PARAMETER",        87,  162,  162,  162,  162,  162,  162},
  };
  // clang-format on
  return kRows;
}

// Windows never lets a process's current folder be removed.
ErrorNumber OpenNumberWithFolderGone(int) {
  // The argument has no name because the answer does not depend on it: whatever number is passed
  // in, the result is kNone, the value the text file layer treats as no failure.
  return error::kNone;
}

// No call of Windows' is cut short by a signal.
NamedCode InterruptedCode() {
  // Code 0 is Windows' ERROR_SUCCESS and stands in no row of OracleRows, so this entry cannot be
  // mistaken for one of the failures listed there.
  return {"none", 0};
}

// One entry in the mask covers both installing and removing the handler, because CleanRunCalls
// lists the two as the same kCtrlHandler, at its start and at its end.
CallMask HandlerCalls() {
  return Mask(kCtrlHandler);
}

// The order of the entries matters as much as their number. The input is opened, read and closed
// before the output is created, so a run that stops at an input fault has not yet touched an
// existing output file.
std::span<const Syscall> CleanRunCalls() {
  // The handler goes in first and out last; a read that finds the end of
  // the file moves no bytes.
  using enum Syscall;
  // Reads and writes are counted per transfer, not per number or line. Fill in textio.cpp keeps no
  // end-of-file mark: once the buffer is used up, each further attempt to read asks the file
  // again, so even a short input takes several reads. Output gathers in a 128-byte buffer, and a
  // result shorter than that goes out in a single transfer from CloseFile, which is why one write
  // stands directly before the output's close.
  static constexpr Syscall kCalls[] = {
      kCtrlHandler, kOpenInput,    kReadInput,   kReadInput,   kReadInput,   kReadInput,
      kCloseInput,  kCreateOutput, kWriteOutput, kCloseOutput, kCtrlHandler,
  };
  // The span does not own the entries; it may outlive this call because the array is static.
  return kCalls;
}

// The numbers are literals, not lookups in OracleRows, so a row changed there needs its cases here
// changed by hand. Failed writes are expected at kCloseOutput, not at a place of their own,
// because the waiting bytes are sent from within CloseFile. In the short write, code 0 means the
// call itself succeeds, but fewer bytes are written than were asked for, and WriteOut turns that
// into disk full, 101. In the last case the write gives 101, then the close fails with 6 and
// replaces it.
std::span<const HandWorkedCase> HandWorkedCases() {
  using enum Syscall;
  // clang-format off
  static const std::vector<HandWorkedCase> kCases = {
      {"file not found",                        {Once(kOpenInput, {ERROR_FILE_NOT_FOUND})},         2,   at::kOpenInput},
      {"too many open files",                   {Once(kOpenInput, {ERROR_TOO_MANY_OPEN_FILES})},    4,   at::kOpenInput},
      {"access denied",                         {Once(kOpenInput, {ERROR_ACCESS_DENIED})},          5,   at::kOpenInput},
      {"out of memory",                         {Once(kOpenInput, {ERROR_OUTOFMEMORY})},            8,   at::kOpenInput},
      {"not enough memory",                     {Once(kOpenInput, {ERROR_NOT_ENOUGH_MEMORY})},      8,   at::kOpenInput},
      {"invalid drive",                         {Once(kOpenInput, {ERROR_INVALID_DRIVE})},          15,  at::kOpenInput},
      {"link loop",                             {Once(kOpenInput, {ERROR_CANT_RESOLVE_FILENAME})},  3,   at::kOpenInput},
      {"invalid name",                          {Once(kOpenInput, {ERROR_INVALID_NAME})},           3,   at::kOpenInput},
      {"drive not ready",                       {Once(kOpenInput, {ERROR_NOT_READY})},              152, at::kOpenInput},
      {"unexpected code on open",               {Once(kOpenInput, {ERROR_INVALID_PARAMETER})},      162, at::kOpenInput},
      {"read fault",                            {Once(kReadInput, {ERROR_READ_FAULT})},             161, at::kReadInput},
      {"read of a bad handle",                  {Once(kReadInput, {ERROR_INVALID_HANDLE})},         6,   at::kReadInput},
      {"not ready on read",                     {Once(kReadInput, {ERROR_NOT_READY})},              152, at::kReadInput},
      {"input close of a bad handle",           {Once(kCloseInput, {ERROR_INVALID_HANDLE})},        6,   at::kCloseInput},
      {"disk full on create",                   {Once(kCreateOutput, {ERROR_DISK_FULL})},           5,   at::kCreateOutput},
      {"write-protected",                       {Once(kCreateOutput, {ERROR_WRITE_PROTECT})},       150, at::kCreateOutput},
      {"sharing violation",                     {Once(kCreateOutput, {ERROR_SHARING_VIOLATION})},   32,  at::kCreateOutput},
      {"name too long",                         {Once(kCreateOutput, {ERROR_FILENAME_EXCED_RANGE})}, 3,  at::kCreateOutput},
      {"write fault",                           {Once(kWriteOutput, {ERROR_WRITE_FAULT})},          160, at::kCloseOutput},
      {"broken pipe",                           {Once(kWriteOutput, {ERROR_BROKEN_PIPE})},          160, at::kCloseOutput},
      {"pipe being closed",                     {Once(kWriteOutput, {ERROR_NO_DATA})},              160, at::kCloseOutput},
      {"disk full",                             {Once(kWriteOutput, {ERROR_DISK_FULL})},            101, at::kCloseOutput},
      {"handle disk full",                      {Once(kWriteOutput, {ERROR_HANDLE_DISK_FULL})},     101, at::kCloseOutput},
      {"short write",                           {Once(kWriteOutput, {0, true})},                    101, at::kCloseOutput},
      {"disk full at the output's close",       {Once(kCloseOutput, {ERROR_DISK_FULL})},            101, at::kCloseOutput},
      {"no room at the input's close",          {Once(kCloseInput, {ERROR_DISK_FULL})},             162, at::kCloseInput},
      {"general failure at the output's close", {Once(kCloseOutput, {ERROR_GEN_FAILURE})},          162, at::kCloseOutput},
      {"write and close both fail, close counts", {Once(kWriteOutput, {ERROR_DISK_FULL}), Once(kCloseOutput, {ERROR_INVALID_HANDLE})}, 6, at::kCloseOutput},
  };
  // clang-format on
  return kCases;
}

// These rows fix which number survives when the output's last write and its close both have a
// result. CloseFile keeps the write's number unless the close fails too, and then the close's
// number takes its place, even if the write's looks more telling. With ERROR_DISK_FULL and then
// ERROR_WRITE_FAULT, 101 gives way to 160; with ERROR_HANDLE_DISK_FULL and a close code of 0, 101
// stays. The close codes translate by the close-out column of OracleRows, so
// ERROR_INVALID_PARAMETER becomes 162.
std::span<const CloseCase> CloseAfterWriteCases() {
  // clang-format off
  static constexpr CloseCase kCases[] = {
      // write                    close                    number
      {{0, true},                 0,                       101},
      {{0, true},                 ERROR_INVALID_HANDLE,    6},
      {{ERROR_DISK_FULL},         ERROR_WRITE_FAULT,       160},
      {{ERROR_HANDLE_DISK_FULL},  0,                       101},
      {{ERROR_WRITE_FAULT},       ERROR_INVALID_PARAMETER, 162},
  };
  // clang-format on
  return kCases;
}

}  // namespace tavlen::fault
