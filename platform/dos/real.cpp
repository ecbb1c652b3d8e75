// SPDX-License-Identifier: MIT
// The real int 21h, for the program built for DOS only: each entry of the
// table is a few lines of inline assembly. The program is one tiny-model
// segment (CS = DS = ES = SS), so an address is its 16-bit offset.
#include <cstdint>

#include "platform/dos/syscalls.h"

// The handlers' entry points, in start.S.
extern "C" void tavlen_int23_entry();
extern "C" void tavlen_int24_entry();

namespace tavlen::platform {
namespace {

std::uint16_t Offset(const void* address) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address));
}

void RealInt21(Registers& registers) {
  std::uint16_t ax = registers.ax;
  std::uint16_t bx = registers.bx;
  std::uint16_t cx = registers.cx;
  std::uint16_t dx = registers.address != nullptr ? Offset(registers.address) : registers.dx;
  std::uint8_t carry = 0;
  // The calls used here keep every other register, SI, DI, BP and the
  // segment registers among them; a read fills memory behind the compiler's
  // back.
  asm volatile("int $0x21\n\tsetc %[carry]"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), [carry] "=qm"(carry)
               :
               : "memory", "cc");
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = dx;
  registers.carry = carry != 0;
}

FarPointer RealGetVector(std::uint8_t number) {
  // Function 35h answers in ES:BX. The compiler takes ES = DS for its string
  // instructions, so ES goes back at once.
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : [segment] "=r"(segment), "=b"(offset)
      : "a"(static_cast<std::uint16_t>(0x3500 | number))
      : "memory", "cc");
  return {segment, offset};
}

void RealSetVector(std::uint8_t number, FarPointer handler) {
  // Function 25h takes the handler in DS:DX; the program's DS comes back
  // before anything else reads memory. The segment is in a register, as a
  // stack operand would have moved with the push.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<std::uint16_t>(0x2500 | number)),
        "d"(handler.offset), [segment] "r"(handler.segment)
      : "memory", "cc");
}

FarPointer RealProgramHandler(std::uint8_t number) {
  std::uint16_t segment = 0;
  asm("movw %%cs, %[segment]" : [segment] "=rm"(segment));
  const auto entry = number == kControlCVector ? &tavlen_int23_entry : &tavlen_int24_entry;
  return {segment, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(entry))};
}

constinit SystemCalls real = {RealInt21, RealGetVector, RealSetVector, RealProgramHandler};

}  // namespace

SystemCalls& Sys() {
  return real;
}

}  // namespace tavlen::platform
