// SPDX-License-Identifier: MIT
// Sums of floor((a*m + b) / d) over a run of consecutive m, in a number of
// steps logarithmic in d rather than linear in the length of the run.
//
// The sum comes back modulo 2^64. The parts it is joined from can lie far
// outside 64 bits before they cancel (a multiple of d in the slope times the
// run's n*(n-1)/2 pairs of terms), but they are only ever multiplied and
// added, and both commute with taking the remainder mod 2^64, so unsigned
// 64-bit arithmetic keeps the low 64 bits of the true sum.
//
// What has to be exact is whatever is divided or compared, and it is:
// - in FloorSum, as int64_t: the run's length n <= 2^32, the numerator
//   a*first + b at the start of the run and the slope a (both below 2^62 in
//   size), their floor quotients by d and their remainders in [0, d);
// - in the reduced sum, every value, as uint64_t: a, b < d < 2^31 and
//   n <= 2^32, so a*n + b < 2^63, and the sum is at most n*(n-1)/2 < 2^63.
// Only the two products of a whole quotient by a count of terms, and the two
// additions that join them to the reduced sum, are taken mod 2^64, and what
// they give is returned without being divided or compared. A caller whose
// true total lies in [0, 2^64) therefore gets it exactly.
#pragma once

#include <cstdint>
#include <utility>

namespace tavlen {

// Quotients rounded toward minus infinity, for d > 0; '/' rounds toward 0.
constexpr std::int64_t FloorDiv(std::int64_t x, std::int64_t d) {
  const std::int64_t q = x / d;
  return (x % d != 0 && x < 0) ? q - 1 : q;
}

constexpr std::int64_t CeilDiv(std::int64_t x, std::int64_t d) {
  const std::int64_t q = x / d;
  return (x % d != 0 && x > 0) ? q + 1 : q;
}

namespace detail {

// n*(n-1)/2, exact for n <= 2^32: halving the even factor first keeps the
// product below 2^63.
constexpr std::uint64_t Pairs(std::uint64_t n) {
  return n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n;
}

// Sum over i in [0, n) of floor((a*i + b) / d) for 0 <= a, b < d, with
// n <= 2^32 and d < 2^31. Each round swaps the roles of the numerator's slope
// and the divisor, as Euclid's algorithm does, so d shrinks every round.
// Every amount added is non-negative and they make up the sum asked for,
// whose terms are each at most i as a, b < d; so the sum, and every partial
// sum on the way, is at most n*(n-1)/2 < 2^63. The next round's n is
// floor((a*n + b) / d) <= n, so a*n + b stays below 2^63 in every round.
constexpr std::uint64_t FloorSumReduced(std::uint64_t n, std::uint64_t d, std::uint64_t a,
                                        std::uint64_t b) {
  std::uint64_t sum = 0;
  while (true) {
    if (a >= d) {
      sum += Pairs(n) * (a / d);
      a %= d;
    }
    if (b >= d) {
      sum += n * (b / d);
      b %= d;
    }
    // a == 0 leaves top = b < d anyway; said outright, it shows that the
    // divisor after the swap is never 0.
    const std::uint64_t top = a * n + b;
    if (a == 0 || top < d) break;
    n = top / d;
    b = top % d;
    std::swap(d, a);
  }
  return sum;
}

}  // namespace detail

// Sum over m in [first, last] of floor((a*m + b) / d), modulo 2^64, for d in
// (0, 2^31), last - first < 2^32, |a| < 2^62 and |a*m + b| < 2^62 on the run;
// 0 when first > last. A negative sum comes back as its two's complement.
constexpr std::uint64_t FloorSum(std::int64_t first, std::int64_t last, std::int64_t a,
                                 std::int64_t b, std::int64_t d) {
  if (first > last) return 0;
  const std::int64_t n = last - first + 1;
  const std::int64_t start = a * first + b;  // the numerator at i = 0, m = first
  // Split a and start into multiples of d and remainders in [0, d): the
  // multiples add a known amount per term, the rest is the reduced sum.
  const std::int64_t a_whole = FloorDiv(a, d);
  const std::int64_t b_whole = FloorDiv(start, d);
  const auto length = static_cast<std::uint64_t>(n);
  // Converting a negative int64_t to uint64_t adds 2^64, which leaves it
  // unchanged mod 2^64; from here on the arithmetic is unsigned and wraps.
  return static_cast<std::uint64_t>(a_whole) * detail::Pairs(length) +
         static_cast<std::uint64_t>(b_whole) * length +
         detail::FloorSumReduced(length, static_cast<std::uint64_t>(d),
                                 static_cast<std::uint64_t>(a - a_whole * d),
                                 static_cast<std::uint64_t>(start - b_whole * d));
}

}  // namespace tavlen
