// SPDX-License-Identifier: MIT
#include "solver/count_reference.h"

#include <algorithm>

#include "solver/wrap.h"

namespace tavlen {
namespace {

using wrap::Add, wrap::Sub, wrap::Mul, wrap::Div, wrap::Max, wrap::Min;

// The outer walk of the enumeration, step for step: hands every k whose r is
// not negative to `inner` as the start of its inner walk (p after the parity
// step, the cap q and the slack s).
template <typename Inner>
void WalkOuter(std::int32_t N, Inner inner) {
  const std::int32_t hi = Div(Sub(N, 4), 5);
  const std::int32_t lo = Add(Div(Sub(N, 3), 8), 1);
  if (lo > hi) return;
  // k == hi ends the walk after its pass, so k + 1 is never formed past hi
  // and cannot wrap when hi is the largest 32-bit value.
  for (std::int32_t k = lo;; k = Add(k, 1)) {
    const std::int32_t r = Sub(Sub(N, Mul(k, 5)), 5);
    if (r >= 0) {
      std::int32_t p = Max(0, Add(Sub(r, Mul(k, 2)), 2));
      const std::int32_t q = Min(k, r);
      if (p % 2 != r % 2) p = Add(p, 1);
      inner(p, q, Sub(r, Mul(p, 3)));
    }
    if (k == hi) break;
  }
}

}  // namespace

std::int32_t CountByWalk(std::int32_t N) {
  std::int32_t tally = 0;
  WalkOuter(N, [&tally](std::int32_t p, std::int32_t q, std::int32_t s) {
    while (s >= 0 && p <= q) {
      tally = Add(tally, 1);
      p = Add(p, 2);
      s = Sub(s, 6);
    }
  });
  return tally;
}

std::int32_t CountPerK(std::int32_t N) {
  // The exact number of passes; wrapping each one, as the walk does, leaves
  // the same low 32 bits as wrapping the total once at the end.
  std::int64_t passes = 0;
  WalkOuter(N, [&passes](std::int32_t p, std::int32_t q, std::int32_t s) {
    // The inner loop steps s by -6 and p by 2 and passes while s >= 0 and
    // p <= q. Neither step wraps while it passes: s - 6 >= -6, and
    // p + 2 <= q + 2 <= hi + 2, far below 2^31. So its passes are counted
    // by the first step at which either condition fails. Both quotients
    // are of non-negative values, taken unsigned because that is cheaper;
    // q - p fits 32 unsigned bits whenever p <= q.
    if (s >= 0 && p <= q) {
      const std::uint32_t by_s = static_cast<std::uint32_t>(s) / 6;
      const std::uint32_t by_q =
          (static_cast<std::uint32_t>(q) - static_cast<std::uint32_t>(p)) / 2;
      passes += std::min(by_s, by_q) + 1;
    }
  });
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(passes));
}

}  // namespace tavlen
