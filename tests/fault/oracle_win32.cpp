// SPDX-License-Identifier: MIT
#include "tests/fault/oracle.h"

namespace tavlen::fault {

// Gives the numbers a run must report for each Windows error code at the six file calls, and
// states that a removed current folder changes none of them. Most rows hold one number throughout,
// the device faults being the code plus 131: 19 gives 150, 31 gives 162. The columns part for a
// full disk (39 and 112), which is 5 on create, 101 on write and on the output's close, and 162
// elsewhere, and for the pipe codes 109, 232 and 233, which are 160 on write. A lookup stops at
// the first row with the code, so a code belongs in one row only.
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
  // kNone means that no number replaces the row's: an input's open that fails with code 2 is
  // expected to give 2 here, where the POSIX oracle turns ENOENT into the path's number once the
  // folder is gone. The answer is the same for all codes, so the parameter goes unnamed. The
  // function still has to be defined, as the shared tests call it on every platform and would not
  // link without it. Should a code ever need another number in that state, it belongs here and not
  // in the table, whose rows describe an open with the folder in place.
  return error::kNone;
}

}  // namespace tavlen::fault
