// SPDX-License-Identifier: MIT
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/count_reference.h"
#include "solver/floor_sum.h"
#include "solver/solver.h"

namespace tavlen {
namespace {

constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

struct Known {
  std::int32_t N;
  std::int32_t tally;
};

// How gtest names a table row in a parameterised test's listing.
void PrintTo(const Known& known, std::ostream* out) {
  *out << "N = " << known.N << ", tally " << known.tally;
}

TEST(CountFor, SmallNumbersFollowNoSteadyPattern) {
  // N = 10, 11, ..., 25.
  const std::int32_t expected[] = {1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 2};
  for (std::int32_t i = 0; i < 16; ++i)
    EXPECT_EQ(CountFor(10 + i), expected[i]) << "N = " << 10 + i;
}

TEST(CountFor, NothingBelowTen) {
  for (std::int32_t N = -3000; N <= 9; ++N) EXPECT_EQ(CountFor(N), 0) << "N = " << N;
  // Just above the four values whose N - 4 wraps round to a huge hi.
  EXPECT_EQ(CountFor(std::numeric_limits<std::int32_t>::min() + 4), 0);
}

const Known kKnown[] = {
    {50, 5},
    {100, 18},
    {1000, 1786},
    {10000, 178572},
    {100000, 17857143},
    {1000000, 1785714286},
    {1096627, 2147483530},   // the last N whose count fits
    {1096628, -2147479849},  // the first whose tally wraps
};

TEST(CountFor, KnownValues) {
  for (const Known& c : kKnown) EXPECT_EQ(CountFor(c.N), c.tally) << "N = " << c.N;
}

// Where the 32-bit arithmetic wraps, worked out once with CountPerK and
// held to it again by the slow tests below, so that a quick run and the
// emulated builds, which leave those out, still see these paths.
const Known kWrapEdges[] = {
    // N - 4 wraps round to the top of the range, so hi is near 2^31 / 5 and
    // the walk covers hundreds of millions of k, with r wrapping for every
    // k from 0 up. N - 3 wraps too for the lowest three, not for the fourth.
    {kLeast, 490853405},
    {kLeast + 1, 498522990},
    {kLeast + 2, 506192575},
    {kLeast + 3, 513862159},
    // The first N clear of it, and a few more: hi is negative, the walk empty.
    {kLeast + 4, 0},
    {kLeast + 5, 0},
    {kLeast + 8, 0},
    // The tally on either side of 2^31.
    {1096626, 2147479614},
    {1096629, -2147475933},
    // The largest N, whose tally has wrapped many times over.
    {kMost - 20, 329792132},
    {kMost - 4, 452505483},
    {kMost - 1, 475514236},
    {kMost, 483183821},
};

TEST(CountFor, WrapEdges) {
  for (const Known& c : kWrapEdges) EXPECT_EQ(CountFor(c.N), c.tally) << "N = " << c.N;
}

// Floor division written differently from the header's, so that a slip in
// either shows as a disagreement.
std::int64_t FloorOf(std::int64_t x, std::int64_t d) {
  return (x - ((x % d) + d) % d) / d;
}

TEST(FloorSum, AgreesWithTermByTermSums) {
  struct Run {
    std::int64_t first;
    std::int64_t last;
  };
  // Runs on both sides of zero, single terms, an empty run, and long enough
  // ones for several rounds of the reduction.
  const Run runs[] = {{-13, -13}, {-13, 11}, {0, 0}, {5, 4}, {3, 40}, {-40, -3}};
  for (std::int64_t d = 1; d <= 7; ++d) {
    for (std::int64_t a = -15; a <= 15; ++a) {
      for (std::int64_t b = -25; b <= 25; ++b) {
        for (const Run& run : runs) {
          // Every sum here fits easily; a negative one comes back as its
          // two's complement, the value mod 2^64.
          std::int64_t expected = 0;
          for (std::int64_t m = run.first; m <= run.last; ++m) expected += FloorOf(a * m + b, d);
          ASSERT_EQ(FloorSum(run.first, run.last, a, b, d), static_cast<std::uint64_t>(expected))
              << "a = " << a << ", b = " << b << ", d = " << d << ", m in [" << run.first << ", "
              << run.last << "]";
        }
      }
    }
  }
}

// A number of up to 128 bits as two 64-bit halves, for sums past 2^64.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

Wide operator+(Wide x, Wide y) {
  const std::uint64_t low = x.low + y.low;
  return {x.high + y.high + (low < x.low ? 1 : 0), low};
}

// x * 2^shift for 0 < shift < 64.
Wide Shifted(std::uint64_t x, int shift) {
  return {x >> (64 - shift), x << shift};
}

TEST(FloorSum, KeepsTheLowBitsOfSumsPast64Bits) {
  // Sum of floor(m / 2) for m in [0, n) with n even is (n/2) * (n/2 - 1);
  // shifting the numerator by 2^40 adds 2^39 per term, which takes the total
  // past 2^64.
  const std::int64_t n = (std::int64_t{1} << 32) - 2;
  const auto half = static_cast<std::uint64_t>(n / 2);
  const Wide base{0, half * (half - 1)};  // below 2^62
  EXPECT_EQ(FloorSum(0, n - 1, 1, 0, 2), base.low);
  const Wide shifted = base + Shifted(static_cast<std::uint64_t>(n), 39);
  ASSERT_NE(shifted.high, 0U);
  EXPECT_EQ(FloorSum(0, n - 1, 1, std::int64_t{1} << 40, 2), shifted.low);
  // The same run stepped downward from the far end.
  EXPECT_EQ(FloorSum(-(n - 1), 0, -1, std::int64_t{1} << 40, 2), shifted.low);
}

TEST(CountFor, MatchesTheWalkForEveryNFromMinus300To3000) {
  for (std::int32_t N = -300; N <= 3000; ++N) {
    ASSERT_EQ(CountFor(N), CountByWalk(N)) << "N = " << N;
  }
}

TEST(CountFor, MatchesTheWalkAtKnownValuesUpTo100000) {
  for (const std::int32_t N : {50, 100, 1000, 10000, 100000}) {
    EXPECT_EQ(CountFor(N), CountByWalk(N)) << "N = " << N;
  }
}

// Raw generator output rather than a distribution, whose algorithm each
// standard library chooses for itself: the sample is the same everywhere.
std::vector<std::int32_t> SeededSample(std::uint32_t seed, std::size_t size, std::uint32_t mask) {
  std::mt19937 generator(seed);
  std::vector<std::int32_t> sample;
  for (std::size_t i = 0; i < size; ++i) {
    sample.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(generator()) & mask));
  }
  return sample;
}

TEST(CountFor, MatchesPerKOnASeededSampleOfModerateN) {
  // |N| below 2^22, where the per-k count takes well under a millisecond.
  for (const std::int32_t bits : SeededSample(20240611, 1000, 0x7FFFFF)) {
    const std::int32_t N = bits - (1 << 22);
    ASSERT_EQ(CountFor(N), CountPerK(N)) << "N = " << N;
  }
}

// The comparisons below take up to a second each, so they are separate
// tests that can run side by side.

std::string NameOf(const testing::TestParamInfo<std::int32_t>& info) {
  const std::int32_t N = info.param;
  return N < 0 ? "minus" + std::to_string(-std::int64_t{N}) : std::to_string(N);
}

class SlowPerK : public testing::TestWithParam<std::int32_t> {};

TEST_P(SlowPerK, AgreesWithCountFor) {
  const std::int32_t N = GetParam();
  EXPECT_EQ(CountFor(N), CountPerK(N));
}

// -2^31 .. -2^31 + 3 have N - 4 wrap to a huge hi, and r wraps for every k
// from 0 up. At -2^31 + 3 the outer walk starts at a negative k, and at k = 0
// r - 2k + 2 wraps as well, the one k in the whole range where it does.
INSTANTIATE_TEST_SUITE_P(LowEnd, SlowPerK, testing::Range(kLeast, kLeast + 9), NameOf);

std::vector<std::int32_t> HighEnd() {
  std::vector<std::int32_t> values;
  for (std::int32_t N = kMost - 20;; ++N) {
    values.push_back(N);
    if (N == kMost) break;
  }
  return values;
}
INSTANTIATE_TEST_SUITE_P(HighEnd, SlowPerK, testing::ValuesIn(HighEnd()), NameOf);

INSTANTIATE_TEST_SUITE_P(WholeRange, SlowPerK,
                         testing::ValuesIn(SeededSample(19880305, 32, 0xFFFFFFFF)), NameOf);

class SlowWalk : public testing::TestWithParam<std::int32_t> {};

TEST_P(SlowWalk, AgreesWithCountFor) {
  const std::int32_t N = GetParam();
  EXPECT_EQ(CountFor(N), CountByWalk(N));
}

// Around the first N whose tally wraps.
INSTANTIATE_TEST_SUITE_P(TallyWrap, SlowWalk, testing::Values(1000000, 1096627, 1096628), NameOf);

// The tables the quick tests hold CountFor to, held to the reference.
class SlowTabled : public testing::TestWithParam<Known> {};

TEST_P(SlowTabled, ReferenceGivesTheTabledCount) {
  const Known c = GetParam();
  EXPECT_EQ(CountPerK(c.N), c.tally) << "N = " << c.N;
}

std::string NameOfKnown(const testing::TestParamInfo<Known>& info) {
  return NameOf({info.param.N, info.index});
}

INSTANTIATE_TEST_SUITE_P(KnownValues, SlowTabled, testing::ValuesIn(kKnown), NameOfKnown);
INSTANTIATE_TEST_SUITE_P(WrapEdges, SlowTabled, testing::ValuesIn(kWrapEdges), NameOfKnown);

}  // namespace
}  // namespace tavlen
