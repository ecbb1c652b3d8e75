// SPDX-License-Identifier: MIT
// 32-bit two's-complement arithmetic that wraps instead of overflowing.
// Signed overflow is undefined in C++, so every sum, difference and product
// that may leave the range goes through unsigned arithmetic; the conversion
// back is modular since C++20.
#pragma once

#include <cstdint>

namespace tavlen::wrap {

constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncating division cannot overflow for the positive constant divisors the
// program uses, so the built-in operator is exact here.
constexpr std::int32_t Div(std::int32_t a, std::int32_t b) {
  return a / b;
}

constexpr std::int32_t Max(std::int32_t a, std::int32_t b) {
  return a < b ? b : a;
}
constexpr std::int32_t Min(std::int32_t a, std::int32_t b) {
  return b < a ? b : a;
}

}  // namespace tavlen::wrap
