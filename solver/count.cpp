// SPDX-License-Identifier: MIT
// The count without walking it.
//
// For one k the walk's inner loop starts at p and s, steps p by 2 and s by
// -6, and passes while s >= 0 and p <= q. Nothing wraps inside that loop:
// q = min(k, r) <= k <= hi <= (2^31 - 1) / 5, so p + 2 stays far below
// 2^31 - 1 while p <= q, and s - 6 >= -6 while s >= 0. Its passes are then
//   min(floor(s / 6), floor((q - p) / 2)) + 1   when s >= 0 and p <= q,
// and none otherwise.
//
// The parity step never wraps either: the wrapped r - 2k + 2 has r's parity,
// as any value that differs from r by an even amount and a multiple of 2^32
// does. So when max keeps it, nothing is added, and when max gives 0, p
// becomes 0 or 1. What does wrap is r itself and r - 2k + 2, when N is near
// either end of the range; and p * 3 can pass 2^31, but only for a p above q,
// where the loop makes no pass whatever s is. While p <= q, s = r - 3p is
// exact.
//
// Taking k of one parity at a time (k = 2m + c), and fixing how many times
// 2^32 was taken off r and off r - 2k + 2, every quantity above is an affine
// function of m, and each comparison (r >= 0, max, min, p <= q, s >= 0, and
// which of the two floors is smaller) holds on a run of consecutive m. On
// each run that survives them all, the passes are a floor sum of one affine
// function plus the run's length. That is at most 64 runs whatever N is, and
// as the divisor is 2 or 6 each floor sum ends after a few rounds.
//
// Every comparison and every floor or ceiling above is on exact values: the
// affine functions' coefficients and the ends of the runs, all int64_t and
// far inside it. The passes themselves are only ever added, in uint64_t,
// which wraps mod 2^64; a floor sum comes back mod 2^64 as well. Nothing
// compares or divides a count of passes, and the only thing taken from the
// total is its low 32 bits, which mod 2^64 keeps. (The true total is below
// 2^53 at every N, about 8.2e15 at the ends, so the sum is in fact exact.)
#include "solver/floor_sum.h"
#include "solver/solver.h"
#include "solver/wrap.h"

namespace tavlen {
namespace {

using wrap::Add, wrap::Sub, wrap::Div;

constexpr std::int64_t kModulus = std::int64_t{1} << 32;
constexpr std::int64_t kLeast = -(std::int64_t{1} << 31);
constexpr std::int64_t kMost = (std::int64_t{1} << 31) - 1;

// a*m + b, exact in 64 bits: |m| < 2^28 and the offsets are a few times 2^32.
// The slopes are small sums of the walk's own steps (2, 3, 5, 6), so a
// needs no more than 32 bits.
struct Affine {
  std::int32_t a;
  std::int64_t b;
};

constexpr Affine operator+(const Affine& x, const Affine& y) {
  return {x.a + y.a, x.b + y.b};
}
constexpr Affine operator-(const Affine& x, const Affine& y) {
  return {x.a - y.a, x.b - y.b};
}
constexpr Affine operator*(std::int32_t c, const Affine& x) {
  return {c * x.a, c * x.b};
}
constexpr Affine Constant(std::int64_t b) {
  return {0, b};
}

// Consecutive m, first to last inclusive; empty when first > last. Every m
// is k / 2 for a k of the walk, inside 32 bits.
struct Span {
  std::int32_t first;
  std::int32_t last;
  constexpr bool Empty() const { return first > last; }
};

// The m of span where f(m) >= 0. As f is affine these are consecutive. No
// f the count asks about is constant: each slope is a nonzero sum of the
// walk's steps. A bound past the span's other end empties it, and is cut to
// just past that end, which keeps it in 32 bits and the span as empty.
constexpr Span Where(const Span& span, const Affine& f) {
  Span kept = span;
  if (f.a > 0) {
    const std::int64_t from = CeilDiv(-f.b, f.a);
    if (from > kept.first)
      kept.first = static_cast<std::int32_t>(from > kept.last ? std::int64_t{kept.last} + 1 : from);
  } else {
    const std::int64_t to = FloorDiv(f.b, -std::int64_t{f.a});
    if (to < kept.last)
      kept.last = static_cast<std::int32_t>(to < kept.first ? std::int64_t{kept.first} - 1 : to);
  }
  return kept;
}

constexpr Span WhereInRange(const Span& span, const Affine& f) {
  return Where(Where(span, f - Constant(kLeast)), Constant(kMost) - f);
}

// Sum over the span of floor(f(m) / d) + 1.
constexpr std::uint64_t Passes(const Span& span, const Affine& f, std::int64_t d) {
  if (span.Empty()) return 0;
  return FloorSum(span.first, span.last, f.a, f.b, d) +
         static_cast<std::uint64_t>(span.last - span.first + 1);
}

// The passes of every k in span, given the walk's r and p (after max and the
// parity step) as functions of m.
constexpr std::uint64_t PassesFor(const Span& span, const Affine& k, const Affine& r,
                                  const Affine& p) {
  if (span.Empty()) return 0;
  std::uint64_t total = 0;
  for (const bool k_is_smaller : {true, false}) {
    const Affine q = k_is_smaller ? k : r;
    const Affine room = q - p;
    const Affine s = r - 3 * p;
    Span live = k_is_smaller ? Where(span, r - k) : Where(span, k - r - Constant(1));
    live = Where(Where(live, room), s);
    if (live.Empty()) continue;
    // s / 6 <= room / 2 exactly when 3 * room - s >= 0; the smaller quotient
    // has the smaller floor.
    total += Passes(Where(live, 3 * room - s), s, 6);
    total += Passes(Where(live, s - 3 * room - Constant(1)), room, 2);
  }
  return total;
}

}  // namespace

std::int32_t CountFor(std::int32_t N) {
  const std::int32_t hi = Div(Sub(N, 4), 5);
  const std::int32_t lo = Add(Div(Sub(N, 3), 8), 1);
  if (lo > hi) return 0;

  // hi <= 429496729 and lo >= -268435455, so N - 5k - 5 lies in
  // [-4294967298, 3489660917]: whenever the walk's r >= 0, r is that value or
  // that value plus 2^32. Then r - 2k + 2 lies in [-858993456, 2684354559],
  // so the walk has it as it is or less 2^32.
  std::uint64_t total = 0;
  for (const std::int64_t c : {0, 1}) {
    const Span ks{static_cast<std::int32_t>(CeilDiv(std::int64_t{lo} - c, 2)),
                  static_cast<std::int32_t>(FloorDiv(std::int64_t{hi} - c, 2))};
    if (ks.Empty()) continue;
    const Affine k{2, c};
    const Affine r_exact = Constant(std::int64_t{N} - 5) - 5 * k;
    // Where max gives 0, the parity step leaves p at r's parity, and
    // r = N - 5k - 5 (mod 2^32) has the parity of N + k + 1.
    const Affine r_parity = Constant((std::int64_t{N} + c + 1) & 1);
    // The turns are how many times the wrap took 2^32 off the exact value.
    for (const std::int64_t r_turns : {-1, 0}) {
      const Affine r = r_exact - Constant(r_turns * kModulus);
      const Span kept = Where(WhereInRange(ks, r), r);
      if (kept.Empty()) continue;
      const Affine p_exact = r - 2 * k + Constant(2);
      for (const std::int64_t p_turns : {0, 1}) {
        const Affine p = p_exact - Constant(p_turns * kModulus);
        const Span p_fits = WhereInRange(kept, p);
        total += PassesFor(Where(p_fits, p), k, r, p);
        total += PassesFor(Where(p_fits, Constant(-1) - p), k, r, r_parity);
      }
    }
  }
  // The walk's tally wraps at every pass; only the low 32 bits survive that.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(total));
}

}  // namespace tavlen
