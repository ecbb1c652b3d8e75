// SPDX-License-Identifier: MIT
#include <vector>

#include "tests/fault/oracle.h"

namespace tavlen::fault {

std::span<const OracleRow> OracleRows() {
  // DOS's code for a failed file call is the program's number, on every
  // call: the DOS 2 codes, the DOS 3 ones (sharing and lock violations, a
  // changed disk, the network's refusals), and 83, what a call failed
  // through int 24h gives, which without the handler's note is only DOS's
  // code too. A device fault goes through int 24h and is 150 plus the code
  // DOS gives the handler, whatever the call then says. The last row is a
  // code DOS names for no file call, which comes as it is all the same.
  // clang-format off
  static constexpr OracleRow kRows[] = {
      // name                       code  open create read write close-in close-out device
      {"InvalidFunction",              1,    1,    1,    1,    1,    1,    1},
      {"FileNotFound",                 2,    2,    2,    2,    2,    2,    2},
      {"PathNotFound",                 3,    3,    3,    3,    3,    3,    3},
      {"TooManyOpenFiles",             4,    4,    4,    4,    4,    4,    4},
      {"AccessDenied",                 5,    5,    5,    5,    5,    5,    5},
      {"InvalidHandle",                6,    6,    6,    6,    6,    6,    6},
      {"InsufficientMemory",           8,    8,    8,    8,    8,    8,    8},
      {"InvalidAccess",               12,   12,   12,   12,   12,   12,   12},
      {"InvalidDrive",                15,   15,   15,   15,   15,   15,   15},
      {"SharingViolation",            32,   32,   32,   32,   32,   32,   32},
      {"LockViolation",               33,   33,   33,   33,   33,   33,   33},
      {"InvalidDiskChange",           34,   34,   34,   34,   34,   34,   34},
      {"SharingBufferExceeded",       36,   36,   36,   36,   36,   36,   36},
      {"NetworkAccessDenied",         65,   65,   65,   65,   65,   65,   65},
      {"FailedThroughInt24",          83,   83,   83,   83,   83,   83,   83},
      {"NetworkWriteFault",           88,   88,   88,   88,   88,   88,   88},
      {"DeviceWriteProtect",           0,  150,  150,  150,  150,  150,  150, true},
      {"DeviceUnknownUnit",            1,  151,  151,  151,  151,  151,  151, true},
      {"DeviceDriveNotReady",          2,  152,  152,  152,  152,  152,  152, true},
      {"DeviceUnknownCommand",         3,  153,  153,  153,  153,  153,  153, true},
      {"DeviceDataError",              4,  154,  154,  154,  154,  154,  154, true},
      {"DeviceBadRequestLength",       5,  155,  155,  155,  155,  155,  155, true},
      {"DeviceSeekError",              6,  156,  156,  156,  156,  156,  156, true},
      {"DeviceUnknownMedium",          7,  157,  157,  157,  157,  157,  157, true},
      {"DeviceSectorNotFound",         8,  158,  158,  158,  158,  158,  158, true},
      {"DeviceOutOfPaper",             9,  159,  159,  159,  159,  159,  159, true},
      {"DeviceWriteFault",            10,  160,  160,  160,  160,  160,  160, true},
      {"DeviceReadFault",             11,  161,  161,  161,  161,  161,  161, true},
      {"DeviceGeneralFailure",        12,  162,  162,  162,  162,  162,  162, true},
      {"DeviceInvalidDiskChange",     15,  165,  165,  165,  165,  165,  165, true},
      {"code_99",                     99,   99,   99,   99,   99,   99,   99},
  };
  // clang-format on
  return kRows;
}

// The program looks at no folder on DOS: DOS tells a missing file from a
// missing path itself.
ErrorNumber OpenNumberWithFolderGone(int) {
  return error::kNone;
}

// No DOS call is cut short to be made again.
NamedCode InterruptedCode() {
  return {"none", 0};
}

CallMask HandlerCalls() {
  return Mask(Call::kSetVector23, Call::kSetVector24);
}

std::span<const Call> CleanRunCalls() {
  // Both vectors are looked at and taken over, the critical error's first,
  // and at the end put back, the Ctrl-C one last; a read that finds the end of the file moves
  // no bytes.
  using enum Call;
  static constexpr Call kCalls[] = {
      kGetVector23,  kGetVector24, kSetVector24, kSetVector23, kOpenInput,
      kReadInput,    kReadInput,   kReadInput,   kReadInput,   kCloseInput,
      kCreateOutput, kWriteOutput, kCloseOutput, kSetVector24, kSetVector23,
  };
  return kCalls;
}

std::span<const HandWorkedCase> HandWorkedCases() {
  using enum Call;
  // clang-format off
  static const std::vector<HandWorkedCase> kCases = {
      {"file not found",                        {Once(kOpenInput, {2})},              2,   check::kOpenInput},
      {"path not found",                        {Once(kOpenInput, {3})},              3,   check::kOpenInput},
      {"too many open files",                   {Once(kOpenInput, {4})},              4,   check::kOpenInput},
      {"sharing violation on open",             {Once(kOpenInput, {32})},             32,  check::kOpenInput},
      {"drive not ready on open",               {Once(kOpenInput, DeviceFault(2))},   152, check::kOpenInput},
      {"read of a bad handle",                  {Once(kReadInput, {6})},              6,   check::kReadInput},
      {"lock violation on read",                {Once(kReadInput, {33})},             33,  check::kReadInput},
      {"read fault",                            {Once(kReadInput, DeviceFault(11))},  161, check::kReadInput},
      {"general failure at the input's close",  {Once(kCloseInput, DeviceFault(12))}, 162, check::kCloseInput},
      {"access denied on create",               {Once(kCreateOutput, {5})},           5,   check::kCreateOutput},
      {"path not found on create",              {Once(kCreateOutput, {3})},           3,   check::kCreateOutput},
      {"write-protected",                       {Once(kCreateOutput, DeviceFault(0))},  150, check::kCreateOutput},
      {"drive not ready on create",             {Once(kCreateOutput, DeviceFault(2))},  152, check::kCreateOutput},
      {"write fault on create",                 {Once(kCreateOutput, DeviceFault(10))}, 160, check::kCreateOutput},
      {"read fault on create",                  {Once(kCreateOutput, DeviceFault(11))}, 161, check::kCreateOutput},
      {"general failure on create",             {Once(kCreateOutput, DeviceFault(12))}, 162, check::kCreateOutput},
      {"failed through int 24h, no note",       {Once(kCreateOutput, {83})},          83,  check::kCreateOutput},
      {"write fault",                           {Once(kWriteOutput, DeviceFault(10))}, 160, check::kCloseOutput},
      {"access denied on write",                {Once(kWriteOutput, {5})},            5,   check::kCloseOutput},
      {"short write",                           {Once(kWriteOutput, {0, true})},      101, check::kCloseOutput},
      {"changed disk at the output's close",    {Once(kCloseOutput, DeviceFault(15))}, 165, check::kCloseOutput},
      {"write and close both fail, close counts", {Once(kWriteOutput, DeviceFault(10)), Once(kCloseOutput, {6})}, 6, check::kCloseOutput},
  };
  // clang-format on
  return kCases;
}

std::span<const CloseCase> CloseAfterWriteCases() {
  // clang-format off
  static constexpr CloseCase kCases[] = {
      // write              close  report
      {{0, true},           0,     "Runtime error 101 at 0000:0073.\r\n"},
      {{0, true},           6,     "Runtime error 006 at 0000:0073.\r\n"},
      {DeviceFault(10),     0,     "Runtime error 160 at 0000:0073.\r\n"},
      {DeviceFault(10),     5,     "Runtime error 005 at 0000:0073.\r\n"},
      {{5},                 6,     "Runtime error 006 at 0000:0073.\r\n"},
  };
  // clang-format on
  return kCases;
}

}  // namespace tavlen::fault
