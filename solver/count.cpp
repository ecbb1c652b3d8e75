#include "solver/solver.h"
#include "solver/wrap.h"

namespace tavlen {

using wrap::Add, wrap::Sub, wrap::Mul, wrap::Div, wrap::Max, wrap::Min;

std::int32_t CountFor(std::int32_t N) {
  std::int32_t tally = 0;
  const std::int32_t hi = Div(Sub(N, 4), 5);
  const std::int32_t lo = Add(Div(Sub(N, 3), 8), 1);
  if (lo > hi) return 0;
  // k == hi ends the walk after its pass, so k + 1 is never formed past hi
  // and cannot wrap when hi is the largest 32-bit value.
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
    if (k == hi) break;
  }
  return tally;
}

}  // namespace tavlen
