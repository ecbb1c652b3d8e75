// SPDX-License-Identifier: MIT
#include <cerrno>
#include <vector>

#include "tests/fault/oracle.h"
#include "tests/posix/injector.h"

namespace tavlen::fault {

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

ErrorNumber OpenNumberWithFolderGone(int code) {
  return code == ENOENT ? error::kPathNotFound : error::kNone;
}

NamedCode InterruptedCode() {
  return {"EINTR", EINTR};
}

// SIGPIPE and SIGXFSZ are ignored for good; only SIGINT is put back.
CallMask HandlerCalls() {
  return Mask(kSigInterrupt);
}

std::span<const Syscall> CleanRunCalls() {
  // SIGINT is looked at, taken over, and at the end put back.
  using enum Syscall;
  static constexpr Syscall kCalls[] = {
      kSigPipe,    kSigFileSize,  kSigInterrupt, kSigInterrupt, kOpenInput,
      kFstatInput, kReadInput,    kReadInput,    kReadInput,    kReadInput,
      kCloseInput, kCreateOutput, kWriteOutput,  kCloseOutput,  kSigInterrupt,
  };
  return kCalls;
}

std::span<const HandWorkedCase> HandWorkedCases() {
  using enum Syscall;
  // clang-format off
  static const std::vector<HandWorkedCase> kCases = {
      {"too many open files",             {Once(kOpenInput, {EMFILE})},       4,   check::kOpenInput},
      {"system file table full",          {Once(kOpenInput, {ENFILE})},       4,   check::kOpenInput},
      {"permission",                      {Once(kOpenInput, {EACCES})},       5,   check::kOpenInput},
      {"not permitted",                   {Once(kOpenInput, {EPERM})},        5,   check::kOpenInput},
      {"name too long",                   {Once(kOpenInput, {ENAMETOOLONG})}, 3,   check::kOpenInput},
      {"no memory",                       {Once(kOpenInput, {ENOMEM})},       8,   check::kOpenInput},
      {"no such device",                  {Once(kOpenInput, {ENODEV})},       152, check::kOpenInput},
      {"unexpected errno on open",        {Once(kOpenInput, {EINVAL})},       162, check::kOpenInput},
      {"fstat fails",                     {Once(kFstatInput, {EBADF})},       6,   check::kOpenInput},
      {"read fault",                      {Once(kReadInput, {EIO})},          161, check::kReadInput},
      {"read of a bad handle",            {Once(kReadInput, {EBADF})},        6,   check::kReadInput},
      {"input close fault",               {Once(kCloseInput, {EIO})},         160, check::kCloseInput},
      {"input close interrupted",         {Once(kCloseInput, {EINTR})},       162, check::kCloseInput},
      {"disk full on create",             {Once(kCreateOutput, {ENOSPC})},    5,   check::kCreateOutput},
      {"quota on create",                 {Once(kCreateOutput, {EDQUOT})},    5,   check::kCreateOutput},
      {"read-only file system",           {Once(kCreateOutput, {EROFS})},     150, check::kCreateOutput},
      {"drive not ready",                 {Once(kCreateOutput, {ENXIO})},     152, check::kCreateOutput},
      {"busy executable",                 {Once(kCreateOutput, {ETXTBSY})},   5,   check::kCreateOutput},
      {"write fault",                     {Once(kWriteOutput, {EIO})},        160, check::kCloseOutput},
      {"broken pipe",                     {Once(kWriteOutput, {EPIPE})},      160, check::kCloseOutput},
      {"disk full",                       {Once(kWriteOutput, {ENOSPC})},     101, check::kCloseOutput},
      {"quota",                           {Once(kWriteOutput, {EDQUOT})},     101, check::kCloseOutput},
      {"file too big",                    {Once(kWriteOutput, {EFBIG})},      101, check::kCloseOutput},
      {"short write",                     {Once(kWriteOutput, {0, true})},    101, check::kCloseOutput},
      {"output close fault",              {Once(kCloseOutput, {EIO})},        160, check::kCloseOutput},
      // Network file systems may find the disk or the quota full only at the
      // close; on the input that is no disk-full.
      {"disk full at the output's close", {Once(kCloseOutput, {ENOSPC})},     101, check::kCloseOutput},
      {"quota at the output's close",     {Once(kCloseOutput, {EDQUOT})},     101, check::kCloseOutput},
      {"no room at the input's close",    {Once(kCloseInput, {ENOSPC})},      162, check::kCloseInput},
      {"write and close both fail, close counts", {Once(kWriteOutput, {ENOSPC}), Once(kCloseOutput, {EBADF})}, 6, check::kCloseOutput},
  };
  // clang-format on
  return kCases;
}

std::span<const CloseCase> CloseAfterWriteCases() {
  // clang-format off
  static constexpr CloseCase kCases[] = {
      // write      close   report
      {{0, true},   0,      "Runtime error 101 at 0000:0073.\r\n"},
      {{0, true},   EBADF,  "Runtime error 006 at 0000:0073.\r\n"},
      {{ENOSPC},    EIO,    "Runtime error 160 at 0000:0073.\r\n"},
      {{EFBIG},     0,      "Runtime error 101 at 0000:0073.\r\n"},
      {{EIO},       EINTR,  "Runtime error 162 at 0000:0073.\r\n"},
  };
  // clang-format on
  return kCases;
}

}  // namespace tavlen::fault
