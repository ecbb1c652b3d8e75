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

// One int 21h call, for every function the layer uses. DOS promises the
// 16-bit registers a call does not answer in, and nothing about the upper
// halves of the 32-bit ones, which the compiled code uses whole: a DOS, or
// a resident program chained in front of it, may leave them changed. So
// EAX to EDX are in and out of the call whole, ESI and EDI come back with
// whatever it gave (ESI holds DS for the call, and ES from it), EBP is
// kept on the stack, and ESP's upper half is zeroed again before anything
// computes an address from it. The pushes and pops use SP alone, as the
// stack of a real-mode program does. A read fills memory behind the
// compiler's back.
struct Int21Registers {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
  std::uint32_t segment = 0;  // DS for the call; ES after it
  bool carry = false;
};

void CallDos(Int21Registers& r) {
  std::uint32_t carry = 0;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebp\n\t"
      "movw %%si, %%ds\n\t"
      "int $0x21\n\t"
      "sbbl %%edi, %%edi\n\t"
      "movw %%es, %%si\n\t"
      "popl %%ebp\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "movzwl %%sp, %%esp"
      : "+a"(r.eax), "+b"(r.ebx), "+c"(r.ecx), "+d"(r.edx), "+S"(r.segment), "=D"(carry)
      :
      : "memory", "cc");
  r.carry = carry != 0;
}

std::uint16_t DataSegment() {
  std::uint16_t segment = 0;
  asm("movw %%ds, %[segment]" : [segment] "=r"(segment));
  return segment;
}

void RealInt21(Registers& registers) {
  Int21Registers r;
  r.eax = registers.ax;
  r.ebx = registers.bx;
  r.ecx = registers.cx;
  r.edx = registers.address != nullptr ? Offset(registers.address) : registers.dx;
  r.segment = DataSegment();
  CallDos(r);
  registers.ax = static_cast<std::uint16_t>(r.eax);
  registers.bx = static_cast<std::uint16_t>(r.ebx);
  registers.cx = static_cast<std::uint16_t>(r.ecx);
  registers.dx = static_cast<std::uint16_t>(r.edx);
  registers.carry = r.carry;
}

FarPointer RealGetVector(std::uint8_t number) {
  // Function 35h answers in ES:BX.
  Int21Registers r;
  r.eax = 0x3500U | number;
  r.segment = DataSegment();
  CallDos(r);
  return {static_cast<std::uint16_t>(r.segment), static_cast<std::uint16_t>(r.ebx)};
}

void RealSetVector(std::uint8_t number, FarPointer handler) {
  // Function 25h takes the handler in DS:DX.
  Int21Registers r;
  r.eax = 0x2500U | number;
  r.edx = handler.offset;
  r.segment = handler.segment;
  CallDos(r);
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
