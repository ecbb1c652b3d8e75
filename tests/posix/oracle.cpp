// SPDX-License-Identifier: MIT
#include <cerrno>
#include <vector>

#include "tests/fault/oracle.h"
#include "tests/kit.h"
#include "tests/posix/injector.h"

namespace tavlen::fault {

// Holds the numbers that faults injected into the program's system calls are expected to produce
// on POSIX. The grid in OracleRows maps an errno to one number per call, since the same errno can
// mean different things: EIO is 161 at a read but 160 at a write. The other functions add what the
// grid has no room for: a removed folder, EINTR, the order of calls in a run without faults, and
// failures with their location or in pairs. Several pairs of errno and call stand in more than one
// table, so a changed number has to be changed in each.
std::span<const OracleRow> OracleRows() {
  // clang-format off
  static constexpr OracleRow kRows[] = {
      // name            errno          open create read write close-in close-out
      {"ENOENT",         ENOENT,          2,    3,  162,  162,  162,  162},
      {"ENOTDIR",        ENOTDIR,         3,    3,    3,    3,    3,    3},
      {"ELOOP",          ELOOP,           3,    3,    3,    3,    3,    3},
      {"ENAMETOOLONG",   ENAMETOOLONG,    3,    3,    3,    3,    3,    3},
      {"EMFILE",         EMFILE,          4,    4,    4,    4,    4,    4},
      {"ENFILE",         ENFILE,          4,    4,    4,    4,    4,    4},
      {"EACCES",         EACCES,          5,    5,    5,    5,    5,    5},
      {"EPERM",          EPERM,           5,    5,    5,    5,    5,    5},
      {"ETXTBSY",        ETXTBSY,         5,    5,    5,    5,    5,    5},
      {"EISDIR",         EISDIR,          5,    5,    5,    5,    5,    5},
      {"ENOSPC",         ENOSPC,        162,    5,  162,  101,  162,  101},
      {"EDQUOT",         EDQUOT,        162,    5,  162,  101,  162,  101},
      {"EFBIG",          EFBIG,         162,  162,  162,  101,  162,  162},
      {"EBADF",          EBADF,           6,    6,    6,    6,    6,    6},
      {"ENOMEM",         ENOMEM,          8,    8,    8,    8,    8,    8},
      {"EROFS",          EROFS,         150,  150,  150,  150,  150,  150},
      {"ENXIO",          ENXIO,         152,  152,  152,  152,  152,  152},
      {"ENODEV",         ENODEV,        152,  152,  152,  152,  152,  152},
      {"EIO",            EIO,           162,  162,  161,  160,  160,  160},
      {"EPIPE",          EPIPE,         162,  162,  162,  160,  160,  160},
      {"EINVAL",         EINVAL,        162,  162,  162,  162,  162,  162},
  };
  // clang-format on
  return kRows;
}

// Replaces one cell of the grid: ENOENT at the open of the input is 2 there, but 3 once the
// current folder itself is gone. Any other code gives error::kNone, even ENOTDIR, which the grid
// already puts at 3.
ErrorNumber OpenNumberWithFolderGone(int code) {
  return code == ENOENT ? 3 : error::kNone;
}

// EINTR has no row in the grid, so its name and value are handed out separately here. The tables
// below expect 162 for it at a close.
NamedCode InterruptedCode() {
  return {"EINTR", EINTR};
}

// SIGPIPE and SIGXFSZ are ignored for good; only SIGINT is put back.
CallMask HandlerCalls() {
  // The mask names a kind of call, not one occurrence, so it covers all three kSigInterrupt
  // entries of CleanRunCalls.
  return Mask(kSigInterrupt);
}

// One entry per call, in the order made, so repeats count: four reads are four entries. The input
// is closed before the output is created, which is why a failed read can leave an old output
// untouched.
std::span<const Syscall> CleanRunCalls() {
  // SIGINT is looked at, taken over, and at the end put back.
  using enum Syscall;
  // Static because the returned span only points at the array and must outlive this call.
  static constexpr Syscall kCalls[] = {
      kSigPipe,    kSigFileSize,  kSigInterrupt, kSigInterrupt, kOpenInput,
      kFstatInput, kReadInput,    kReadInput,    kReadInput,    kReadInput,
      kCloseInput, kCreateOutput, kWriteOutput,  kCloseOutput,  kSigInterrupt,
  };
  // The span takes its length from the array's type, so a new entry needs no count adjusted.
  return kCalls;
}

// Each case gives its faults, the number and the location reported. A failed fstat is placed at
// the open, and a failed write at the output's close. The last case injects two faults: ENOSPC at
// the write alone would give 101, but EBADF at the close makes it 6.
std::span<const HandWorkedCase> HandWorkedCases() {
  using enum Syscall;
  // clang-format off
  static const std::vector<HandWorkedCase> kCases = {
      {"too many open files",             {Once(kOpenInput, {EMFILE})},       4,   at::kOpenInput},
      {"system file table full",          {Once(kOpenInput, {ENFILE})},       4,   at::kOpenInput},
      {"permission",                      {Once(kOpenInput, {EACCES})},       5,   at::kOpenInput},
      {"not permitted",                   {Once(kOpenInput, {EPERM})},        5,   at::kOpenInput},
      {"name too long",                   {Once(kOpenInput, {ENAMETOOLONG})}, 3,   at::kOpenInput},
      {"no memory",                       {Once(kOpenInput, {ENOMEM})},       8,   at::kOpenInput},
      {"no such device",                  {Once(kOpenInput, {ENODEV})},       152, at::kOpenInput},
      {"unexpected errno on open",        {Once(kOpenInput, {EINVAL})},       162, at::kOpenInput},
      {"fstat fails",                     {Once(kFstatInput, {EBADF})},       6,   at::kOpenInput},
      {"read fault",                      {Once(kReadInput, {EIO})},          161, at::kReadInput},
      {"read of a bad handle",            {Once(kReadInput, {EBADF})},        6,   at::kReadInput},
      {"input close fault",               {Once(kCloseInput, {EIO})},         160, at::kCloseInput},
      {"input close interrupted",         {Once(kCloseInput, {EINTR})},       162, at::kCloseInput},
      {"disk full on create",             {Once(kCreateOutput, {ENOSPC})},    5,   at::kCreateOutput},
      {"quota on create",                 {Once(kCreateOutput, {EDQUOT})},    5,   at::kCreateOutput},
      {"read-only file system",           {Once(kCreateOutput, {EROFS})},     150, at::kCreateOutput},
      {"drive not ready",                 {Once(kCreateOutput, {ENXIO})},     152, at::kCreateOutput},
      {"busy executable",                 {Once(kCreateOutput, {ETXTBSY})},   5,   at::kCreateOutput},
      {"write fault",                     {Once(kWriteOutput, {EIO})},        160, at::kCloseOutput},
      {"broken pipe",                     {Once(kWriteOutput, {EPIPE})},      160, at::kCloseOutput},
      {"disk full",                       {Once(kWriteOutput, {ENOSPC})},     101, at::kCloseOutput},
      {"quota",                           {Once(kWriteOutput, {EDQUOT})},     101, at::kCloseOutput},
      {"file too big",                    {Once(kWriteOutput, {EFBIG})},      101, at::kCloseOutput},
      {"short write",                     {Once(kWriteOutput, {0, true})},    101, at::kCloseOutput},
      {"output close fault",              {Once(kCloseOutput, {EIO})},        160, at::kCloseOutput},
      // Network file systems may find the disk or the quota full only at the
      // close; on the input that is no disk-full.
      {"disk full at the output's close", {Once(kCloseOutput, {ENOSPC})},     101, at::kCloseOutput},
      {"quota at the output's close",     {Once(kCloseOutput, {EDQUOT})},     101, at::kCloseOutput},
      {"no room at the input's close",    {Once(kCloseInput, {ENOSPC})},      162, at::kCloseInput},
      {"write and close both fail, close counts", {Once(kWriteOutput, {ENOSPC}), Once(kCloseOutput, {EBADF})}, 6, at::kCloseOutput},
  };
  // clang-format on
  return kCases;
}

// The write fails in every row, and the close decides whether its number stands. With 0 for the
// close the write's number is kept, so a short write gives 101; with an errno the close's number
// wins, so ENOSPC followed by EIO gives 160, not 101.
std::span<const CloseCase> CloseAfterWriteCases() {
  // clang-format off
  static constexpr CloseCase kCases[] = {
      // write      close   number
      {{0, true},   0,      101},
      {{0, true},   EBADF,  6},
      {{ENOSPC},    EIO,    160},
      {{EFBIG},     0,      101},
      {{EIO},       EINTR,  162},
  };
  // clang-format on
  return kCases;
}

}  // namespace tavlen::fault
