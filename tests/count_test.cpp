#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "solver/solver.h"

namespace tavlen {
namespace {

struct Known {
  std::int32_t N;
  std::int32_t tally;
};

TEST(CountFor, SmallNumbersFollowNoSteadyPattern) {
  // N = 10, 11, ..., 25.
  const std::int32_t expected[] = {1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 2};
  for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(CountFor(10 + i), expected[i]) << "N = " << 10 + i;
}

TEST(CountFor, NothingBelowTen) {
  for (std::int32_t N = -3000; N <= 9; ++N) EXPECT_EQ(CountFor(N), 0) << "N = " << N;
  // Just above the four values whose N - 4 wraps round to a huge hi.
  EXPECT_EQ(CountFor(std::numeric_limits<std::int32_t>::min() + 4), 0);
}

TEST(CountFor, KnownValues) {
  const Known cases[] = {
      {50, 5},
      {100, 18},
      {1000, 1786},
      {10000, 178572},
      {100000, 17857143},
      {1000000, 1785714286},
      {1096627, 2147483530},   // the last N whose count fits
      {1096628, -2147479849},  // the first whose tally wraps
  };
  for (const Known& c : cases) EXPECT_EQ(CountFor(c.N), c.tally) << "N = " << c.N;
}

}  // namespace
}  // namespace tavlen
