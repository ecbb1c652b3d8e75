// SPDX-License-Identifier: MIT
#include <vector>

#include "tests/dos/injector.h"
#include "tests/fault/oracle.h"
#include "tests/kit.h"

namespace tavlen::fault {

namespace {

// DOS's code for a failed file call is the program's number, the same on
// every call: the DOS 2 codes a file call gives, the DOS 3 ones (sharing
// and lock violations, a changed disk, the network's refusals), and 83,
// what a call failed through int 24h gives, which without the handler's
// note is only DOS's code too.
constexpr NamedCode kCodesAsTheyAre[] = {
    {"InvalidFunction", 1},        {"FileNotFound", 2},         {"PathNotFound", 3},
    {"TooManyOpenFiles", 4},       {"AccessDenied", 5},         {"InvalidHandle", 6},
    {"InsufficientMemory", 8},     {"InvalidAccess", 12},       {"InvalidDrive", 15},
    {"SharingViolation", 32},      {"LockViolation", 33},       {"InvalidDiskChange", 34},
    {"SharingBufferExceeded", 36}, {"NetworkAccessDenied", 65}, {"FailedThroughInt24", 83},
    {"NetworkWriteFault", 88},
};

// A code DOS names for no file call comes as it is all the same; it stands
// for every code of DOS's tables (1 to 5Ah) the rows above do not name.
constexpr NamedCode kUnnamedCode = {"code_50", 50};

// A set carry with a code past DOS's tables, as a network redirector may
// give, is a general failure: 162. (So is one with no code at all, which
// the sweep, where a code of 0 is no failure, cannot give;
// tests/dos/image_test.cpp runs it on the emulated PC.)
constexpr NamedCode kPastTheTables[] = {{"code_91", 91}, {"code_256", 256}};
constexpr ErrorNumber kGeneralFailure = 162;

// The exception: a device fault goes through int 24h and gives 150 plus
// the code DOS hands the handler, on every call, whatever the call then
// says.
struct DeviceFaultRow {
  const char* name;
  int fault;
  ErrorNumber number;
};
// clang-format off
constexpr DeviceFaultRow kDeviceFaults[] = {
    // name                    fault  number
    {"DeviceWriteProtect",        0,   150},
    {"DeviceUnknownUnit",         1,   151},
    {"DeviceDriveNotReady",       2,   152},
    {"DeviceUnknownCommand",      3,   153},
    {"DeviceDataError",           4,   154},
    {"DeviceBadRequestLength",    5,   155},
    {"DeviceSeekError",           6,   156},
    {"DeviceUnknownMedium",       7,   157},
    {"DeviceSectorNotFound",      8,   158},
    {"DeviceOutOfPaper",          9,   159},
    {"DeviceWriteFault",         10,   160},
    {"DeviceReadFault",          11,   161},
    {"DeviceGeneralFailure",     12,   162},
    {"DeviceInvalidDiskChange",  15,   165},
};
// clang-format on

// A row giving number on every call.
constexpr OracleRow OnEveryCall(const char* name, int code, ErrorNumber number, bool device) {
  return {name, code, number, number, number, number, number, number, device};
}

}  // namespace

std::span<const OracleRow> OracleRows() {
  static const std::vector<OracleRow> kRows = [] {
    std::vector<OracleRow> rows;
    for (const NamedCode& c : kCodesAsTheyAre)
      rows.push_back(OnEveryCall(c.name, c.code, static_cast<ErrorNumber>(c.code), false));
    for (const DeviceFaultRow& d : kDeviceFaults)
      rows.push_back(OnEveryCall(d.name, d.fault, d.number, true));
    rows.push_back(OnEveryCall(kUnnamedCode.name, kUnnamedCode.code,
                               static_cast<ErrorNumber>(kUnnamedCode.code), false));
    for (const NamedCode& c : kPastTheTables)
      rows.push_back(OnEveryCall(c.name, c.code, kGeneralFailure, false));
    return rows;
  }();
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
  return Mask(kSetVector23, kSetVector24);
}

std::span<const Syscall> CleanRunCalls() {
  // DOS's version is asked first; both vectors are looked at and taken
  // over, the critical error's first, and at the end put back, the Ctrl-C
  // one last; a read that finds the end of the file moves no bytes.
  using enum Syscall;
  static constexpr Syscall kCalls[] = {
      kGetVersion,  kGetVector23, kGetVector24, kSetVector24, kSetVector23, kOpenInput,
      kReadInput,   kReadInput,   kReadInput,   kReadInput,   kCloseInput,  kCreateOutput,
      kWriteOutput, kCloseOutput, kSetVector24, kSetVector23,
  };
  return kCalls;
}

std::span<const HandWorkedCase> HandWorkedCases() {
  using enum Syscall;
  // clang-format off
  static const std::vector<HandWorkedCase> kCases = {
      {"file not found",                        {Once(kOpenInput, {2})},              2,   at::kOpenInput},
      {"path not found",                        {Once(kOpenInput, {3})},              3,   at::kOpenInput},
      {"too many open files",                   {Once(kOpenInput, {4})},              4,   at::kOpenInput},
      {"sharing violation on open",             {Once(kOpenInput, {32})},             32,  at::kOpenInput},
      {"drive not ready on open",               {Once(kOpenInput, DeviceFault(2))},   152, at::kOpenInput},
      {"read of a bad handle",                  {Once(kReadInput, {6})},              6,   at::kReadInput},
      {"lock violation on read",                {Once(kReadInput, {33})},             33,  at::kReadInput},
      {"read fault",                            {Once(kReadInput, DeviceFault(11))},  161, at::kReadInput},
      {"general failure at the input's close",  {Once(kCloseInput, DeviceFault(12))}, 162, at::kCloseInput},
      {"access denied on create",               {Once(kCreateOutput, {5})},           5,   at::kCreateOutput},
      {"path not found on create",              {Once(kCreateOutput, {3})},           3,   at::kCreateOutput},
      {"write-protected",                       {Once(kCreateOutput, DeviceFault(0))},  150, at::kCreateOutput},
      {"drive not ready on create",             {Once(kCreateOutput, DeviceFault(2))},  152, at::kCreateOutput},
      {"write fault on create",                 {Once(kCreateOutput, DeviceFault(10))}, 160, at::kCreateOutput},
      {"read fault on create",                  {Once(kCreateOutput, DeviceFault(11))}, 161, at::kCreateOutput},
      {"general failure on create",             {Once(kCreateOutput, DeviceFault(12))}, 162, at::kCreateOutput},
      {"failed through int 24h, no note",       {Once(kCreateOutput, {83})},          83,  at::kCreateOutput},
      {"write fault",                           {Once(kWriteOutput, DeviceFault(10))}, 160, at::kCloseOutput},
      {"access denied on write",                {Once(kWriteOutput, {5})},            5,   at::kCloseOutput},
      {"short write",                           {Once(kWriteOutput, {0, true})},      101, at::kCloseOutput},
      {"changed disk at the output's close",    {Once(kCloseOutput, DeviceFault(15))}, 165, at::kCloseOutput},
      {"write and close both fail, close counts", {Once(kWriteOutput, DeviceFault(10)), Once(kCloseOutput, {6})}, 6, at::kCloseOutput},
  };
  // clang-format on
  return kCases;
}

std::span<const CloseCase> CloseAfterWriteCases() {
  // clang-format off
  static constexpr CloseCase kCases[] = {
      // write              close  number
      {{0, true},           0,     101},
      {{0, true},           6,     6},
      {DeviceFault(10),     0,     160},
      {DeviceFault(10),     5,     5},
      {{5},                 6,     6},
  };
  // clang-format on
  return kCases;
}

}  // namespace tavlen::fault
