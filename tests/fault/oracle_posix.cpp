// SPDX-License-Identifier: MIT
#include <cerrno>

#include "tests/fault/oracle.h"

namespace tavlen::fault {

// Sets down, errno by errno, the number the program must report when each of the six file calls
// fails, plus the one open whose number depends on more than its errno. The columns part where the
// same errno means something else to another call: ENOSPC is 5 on create, 101 on write and on the
// output's close, and 162 elsewhere. EFBIG is 101 on write alone, and EIO is 161 on read but 160
// on write and at both closes.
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

// With the current folder removed, ENOENT no longer means just a missing file, so the row's 2
// gives way to the path's number. For other codes kNone lets the row stand.
ErrorNumber OpenNumberWithFolderGone(int code) {
  return code == ENOENT ? error::kPathNotFound : error::kNone;
}

}  // namespace tavlen::fault
