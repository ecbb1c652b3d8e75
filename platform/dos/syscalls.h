// SPDX-License-Identifier: MIT
// The seam between the DOS platform layer and DOS. Every int 21h call that
// layer makes goes through this table, the calls that get and set an
// interrupt vector (35h, 25h) among them, so the same layer runs on a
// development machine against a stand-in DOS that serves the calls from real
// files and fails any one of them as a test asks.
//
// Two things pass outside the table because DOS itself starts them, not the
// program: the int 24h handler, which writes what DOS tells it into
// tavlen_critical_raised and tavlen_critical_code, and the int 23h handler,
// which calls tavlen_control_c. A stand-in makes either happen by doing what
// DOS does: setting the two cells, or calling the function.
#pragma once

#include <cstdint>

namespace tavlen::platform {

// What an int 21h call takes and gives. `address` stands for DS:DX where
// the call takes an address (a file name, a buffer): the program is one
// tiny-model segment, DS is that segment, and the real call passes the
// pointer's offset in DX.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  const void* address = nullptr;
  bool carry = false;  // set on return when the call failed; ax then holds DOS's code
};

// The int 21h functions the program calls, as AH takes them.
enum class Function : std::uint8_t {
  kConsoleIo = 0x06,
  kCreate = 0x3C,
  kOpen = 0x3D,
  kClose = 0x3E,
  kRead = 0x3F,
  kWrite = 0x40,
  kTerminate = 0x4C,
};

// AX for a call of function with AL = al.
constexpr std::uint16_t Ah(Function function, std::uint8_t al = 0) {
  return static_cast<std::uint16_t>((static_cast<unsigned>(function) << 8) | al);
}

// An interrupt vector: where the handler's code starts.
struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const FarPointer&) const = default;
};

struct SystemCalls {
  // Every file, console and process call: int 21h with AH as the function.
  void (*Int21)(Registers& registers);
  // Int 21h function 35h: the handler in vector `number`.
  FarPointer (*GetVector)(std::uint8_t number);
  // Int 21h function 25h: puts `handler` in vector `number`.
  void (*SetVector)(std::uint8_t number, FarPointer handler);
  // Where the program's own handler for vector 23h or 24h starts.
  FarPointer (*ProgramHandler)(std::uint8_t number);
};

// The table in use: the real DOS in the program, the stand-in in a test.
SystemCalls& Sys();

inline constexpr std::uint8_t kControlCVector = 0x23;
inline constexpr std::uint8_t kCriticalErrorVector = 0x24;

}  // namespace tavlen::platform

extern "C" {
// Written by the int 24h handler while DOS is inside a call: raised to
// nonzero, and the whole of DI, whose low byte is the fault code. The layer
// clears raised before every call and reads both after it.
extern volatile std::uint8_t tavlen_critical_raised;
extern volatile std::uint16_t tavlen_critical_code;

// The int 23h handler's C++ part: puts the vectors back and ends the run
// with status 255. DOS calls the handler from inside an int 21h call, with
// the state of that call's entry; nothing after that call runs.
[[noreturn]] void tavlen_control_c();
}
