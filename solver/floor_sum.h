// Sums of floor((a*m + b) / d) over a run of consecutive m, in a number of
// steps logarithmic in d rather than linear in the length of the run.
#pragma once

#include <cstdint>
#include <utility>

namespace tavlen {

// The run's sum can exceed 64 bits before anything cancels, so it is kept
// in 128. -Wpedantic objects to the type itself; __extension__ says it is
// meant.
__extension__ using Int128 = __int128;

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

// Sum over i in [0, n) of floor((a*i + b) / d) for 0 <= a, b < d, with
// n < 2^32 and d < 2^31. Each round swaps the roles of the numerator's slope
// and the divisor, as Euclid's algorithm does, so d shrinks every round.
// Every term added is non-negative and their total is below n*n, so nothing
// here leaves 64 bits.
constexpr std::uint64_t FloorSumReduced(std::uint64_t n, std::uint64_t d, std::uint64_t a,
                                        std::uint64_t b) {
  std::uint64_t sum = 0;
  while (true) {
    if (a >= d) {
      // n*(n-1)/2 without forming n*(n-1), which could pass 2^64.
      const std::uint64_t pairs = n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n;
      sum += pairs * (a / d);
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

// Sum over m in [first, last] of floor((a*m + b) / d), for d in (0, 2^31),
// last - first < 2^32 and |a*m + b| < 2^62 on the run; 0 when first > last.
constexpr Int128 FloorSum(std::int64_t first, std::int64_t last, std::int64_t a, std::int64_t b,
                          std::int64_t d) {
  if (first > last) return 0;
  const std::int64_t n = last - first + 1;
  const std::int64_t start = a * first + b;  // the numerator at i = 0, m = first
  // Split a and start into multiples of d and remainders in [0, d): the
  // multiples add a known amount per term, the rest is the reduced sum.
  const std::int64_t a_whole = FloorDiv(a, d);
  const std::int64_t b_whole = FloorDiv(start, d);
  const Int128 pairs = Int128{n} * (n - 1) / 2;
  return Int128{a_whole} * pairs + Int128{b_whole} * n +
         static_cast<Int128>(
             detail::FloorSumReduced(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(d),
                                     static_cast<std::uint64_t>(a - a_whole * d),
                                     static_cast<std::uint64_t>(start - b_whole * d)));
}

}  // namespace tavlen
