// SPDX-License-Identifier: MIT
// The few library functions the compiler itself calls in a program built
// for DOS, where no C library and no compiler runtime is linked: block moves
// for copies and zeroing, and the 64-bit division helpers. Compiled with
// -fno-builtin and -fno-tree-loop-distribute-patterns, so that the loops
// below stay loops instead of becoming calls of themselves.
#include <cstddef>
#include <cstdint>

#include "platform/dos/divide.h"

using tavlen::platform::dos::DivideSigned;
using tavlen::platform::dos::DivideUnsigned;

extern "C" {

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to < from) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    for (std::size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
  }
  return destination;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
  return memmove(destination, source, count);
}

void* memset(void* destination, int value, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return destination;
}

std::uint64_t __udivmoddi4(std::uint64_t dividend, std::uint64_t divisor,
                           std::uint64_t* remainder) {
  const auto d = DivideUnsigned(dividend, divisor);
  if (remainder != nullptr) *remainder = d.remainder;
  return d.quotient;
}

std::int64_t __divmoddi4(std::int64_t dividend, std::int64_t divisor, std::int64_t* remainder) {
  const auto d = DivideSigned(dividend, divisor);
  if (remainder != nullptr) *remainder = d.remainder;
  return d.quotient;
}

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor) {
  return DivideUnsigned(dividend, divisor).quotient;
}

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor) {
  return DivideUnsigned(dividend, divisor).remainder;
}

std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor) {
  return DivideSigned(dividend, divisor).quotient;
}

std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor) {
  return DivideSigned(dividend, divisor).remainder;
}

}  // extern "C"
