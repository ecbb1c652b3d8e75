// SPDX-License-Identifier: MIT
// The count by one exact rule, from the tallies of N below 280, which the
// compiler works out by walking the enumeration itself.
//
// For N >= 0 nothing in the walk wraps but the tally: 5k <= 5hi <= N - 4,
// so r = N - 5k - 5 >= -1; p <= N / 8 + 1 as lo > (N - 3) / 8, so 3p is far
// below 2^31; and p + 2 and s - 6 stay in range while the inner loop
// passes. Each pass then stands for one way to make N - 10 from fives,
// sevens and eights, 5a + 7b + 8c = N - 10 with a, b, c >= 0: c = p,
// b = (r - p) / 2 - p and a = k - 1 - (r - p) / 2. The inner walk's
// conditions (p of r's parity, r - 2k + 2 <= p <= min(k, r), 3p <= r) say
// exactly that a, b and c are whole and not negative, and imply
// lo <= k <= hi, so the outer walk's bounds cut nothing off.
//
// The ways to make T + 280 (280 = 5 * 7 * 8) are those of T with 56 more
// fives, and those with 0 to 55 fives, where the rest, T + 280 - 5a, is
// made of sevens and eights. A total of 56j + i, 0 <= i < 56, has j + w(i)
// such ways, w(i) those of i itself (and so do -5 to -1, with j = -1 and
// w(i) = 1). As a runs from 0 to 55, 5a takes every remainder mod 56 once,
// so they add up to T + 150 for every T >= -10: the 56 quotients give
// T + 115, and the w(i) the 35 ways to stay at or below 55. So from N to
// N + 280 the tally grows by N + 140, and m such steps up from N0 = N mod
// 280, with m = N div 280, give
//   CountFor(N) = CountFor(N0) + m * N0 + 140 * m * m,
// kept to 32 bits as the walk's own wrapping tally keeps it. The tallies of
// N0 are at most 139, one byte each. Held once to the earlier closed form of
// the walk at every 32-bit N: no N differs (docs/performance.md).
//
// Below 0: where N - 4 does not wrap, hi = (N - 4) / 5 <= 0 < lo and no k is
// walked. For the four lowest N, N - 4 wraps round to 2^31 - 4 and up. Read
// as the unsigned M = N + 2^32 (which the cast below gives), their hi and,
// but for -2^31 + 3, their lo are those of the walk at M, and for every k of
// that walk r = M - 5k - 5 lies in [-1, 2^31), so the walk is the one at M
// and so is its tally, by the same rule. -2^31 + 3 alone has an N - 3 that
// does not wrap: its lo is -268435455, and it walks k from there up to
// 268435456 besides. Those k pass once between them. Below 0, r is negative
// and exact. At k = 0, r wraps to 2^31 - 2, p = max(0, r + 2) = 0 as r + 2
// wraps to -2^31, q = 0, and s = r lets p = 0 pass. From 1 to 268435456, r
// wraps to 2^31 - 2 - 5k, q = k, and p = 2^31 - 7k is above q but at
// 268435456, where s = r - 3p = -2.
#include "solver/solver.h"
#include "solver/wrap.h"

namespace tavlen {
namespace {

using wrap::Add, wrap::Sub, wrap::Mul, wrap::Div, wrap::Max, wrap::Min;

constexpr std::int32_t kLeast = -2147483647 - 1;

// The enumeration pass by pass, as defined. It runs only at compile time,
// for N below 280, where it makes at most 139 passes.
constexpr std::int32_t Walk(std::int32_t N) {
  std::int32_t tally = 0;
  const std::int32_t hi = Div(Sub(N, 4), 5);
  const std::int32_t lo = Add(Div(Sub(N, 3), 8), 1);
  if (lo > hi) return tally;
  for (std::int32_t k = lo;; k = Add(k, 1)) {
    const std::int32_t r = Sub(Sub(N, Mul(k, 5)), 5);
    if (r >= 0) {
      std::int32_t p = Max(0, Add(Sub(r, Mul(k, 2)), 2));
      const std::int32_t q = Min(k, r);
      if (p % 2 != r % 2) p = Add(p, 1);
      std::int32_t s = Sub(r, Mul(p, 3));
      while (s >= 0 && p <= q) {
        tally = Add(tally, 1);
        p = Add(p, 2);
        s = Sub(s, 6);
      }
    }
    // The walk ends with the pass of hi, so no k past it is formed.
    if (k == hi) return tally;
  }
}

constexpr std::int32_t kPeriod = 5 * 7 * 8;

struct Tallies {
  std::uint8_t of[kPeriod];
};

consteval Tallies FirstTallies() {
  Tallies tallies{};
  for (std::int32_t n = 0; n < kPeriod; ++n) tallies.of[n] = static_cast<std::uint8_t>(Walk(n));
  return tallies;
}

consteval bool EveryTallyFitsAByte() {
  for (std::int32_t n = 0; n < kPeriod; ++n)
    if (Walk(n) > 0xFF) return false;
  return true;
}
static_assert(EveryTallyFitsAByte(), "a tally of the first period needs more than a byte");

constexpr Tallies kFirst = FirstTallies();

}  // namespace

std::int32_t CountFor(std::int32_t N) {
  if (Sub(N, 4) < 0) return 0;  // hi <= 0 < lo: nothing is walked
  // Unsigned arithmetic wraps mod 2^32 as the tally does.
  const auto M = static_cast<std::uint32_t>(N);
  const std::uint32_t m = M / kPeriod;
  const std::uint32_t n0 = M % kPeriod;
  std::uint32_t tally = kFirst.of[n0] + m * n0 + kPeriod / 2 * m * m;
  if (N == kLeast + 3) tally += 1;
  return static_cast<std::int32_t>(tally);
}

}  // namespace tavlen
