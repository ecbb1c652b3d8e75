// SPDX-License-Identifier: MIT
// 64-bit division for a 16-bit target, whose compiler calls a helper for
// every 64-bit quotient and remainder. runtime.cpp gives those helpers the
// names the compiler calls; the host tests hold these functions to the
// host's own division.
#pragma once

#include <cstdint>

namespace tavlen::platform::dos {

struct UnsignedDivision {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

struct SignedDivision {
  std::int64_t quotient;
  std::int64_t remainder;
};

// Long division one bit at a time: small, and the count divides only a few
// hundred times. A divisor of 0 gives all ones and the dividend; the count
// never divides by 0.
constexpr UnsignedDivision DivideUnsigned(std::uint64_t dividend, std::uint64_t divisor) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = (remainder << 1) | ((dividend >> bit) & 1);
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return {quotient, remainder};
}

// Truncates toward zero; the remainder takes the dividend's sign, as C++'s
// / and % do. The magnitudes are taken in unsigned arithmetic, so the most
// negative dividend needs no case of its own.
constexpr SignedDivision DivideSigned(std::int64_t dividend, std::int64_t divisor) {
  const bool negative_dividend = dividend < 0;
  const bool negative_divisor = divisor < 0;
  auto magnitude = [](std::int64_t v, bool negative) {
    const auto bits = static_cast<std::uint64_t>(v);
    return negative ? 0 - bits : bits;
  };
  const UnsignedDivision d =
      DivideUnsigned(magnitude(dividend, negative_dividend), magnitude(divisor, negative_divisor));
  const std::uint64_t quotient =
      negative_dividend != negative_divisor ? 0 - d.quotient : d.quotient;
  const std::uint64_t remainder = negative_dividend ? 0 - d.remainder : d.remainder;
  return {static_cast<std::int64_t>(quotient), static_cast<std::int64_t>(remainder)};
}

}  // namespace tavlen::platform::dos
