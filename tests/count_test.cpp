// SPDX-License-Identifier: MIT
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/count_reference.h"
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
    {300, 161},  // the manual page's worked example of the rule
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

// The rule the manual page gives for N >= 0, worked in the test's own
// unsigned arithmetic from the per-k count of N mod 280: with N0 = N mod 280
// and m = N div 280, the tally is tally(N0) + m*N0 + 140*m*m, kept to 32
// bits. The four lowest N follow it read as the unsigned N + 2^32.
std::int32_t ByTheRule(std::uint32_t n) {
  const std::uint32_t m = n / 280;
  const std::uint32_t n0 = n % 280;
  const auto first = static_cast<std::uint32_t>(CountPerK(static_cast<std::int32_t>(n0)));
  return static_cast<std::int32_t>(first + m * n0 + 140 * m * m);
}

TEST(CountFor, FollowsTheRuleAtEveryResidueMod280) {
  // m up to 10000 puts N near 2.8 million, where the per-k count takes a
  // fraction of a millisecond.
  for (std::int32_t n0 = 0; n0 < 280; ++n0) {
    for (const std::int32_t m : {0, 1, 2, 37, 1000, 10000}) {
      const std::int32_t N = n0 + 280 * m;
      const std::int32_t expected = ByTheRule(static_cast<std::uint32_t>(N));
      ASSERT_EQ(CountPerK(N), expected) << "N = " << N;
      ASSERT_EQ(CountFor(N), expected) << "N = " << N;
    }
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

// The four lowest N, whose N - 4 wraps, read as the unsigned N + 2^32: the
// rule gives the first three exactly, and one less than the fourth, which
// alone has an N - 3 that does not wrap, and whose walk passes once more,
// at k = 0.
class SlowRule : public testing::TestWithParam<std::int32_t> {};

TEST_P(SlowRule, HoldsReadUnsigned) {
  const std::int32_t N = GetParam();
  const std::int32_t extra = N == kLeast + 3 ? 1 : 0;
  EXPECT_EQ(CountPerK(N), ByTheRule(static_cast<std::uint32_t>(N)) + extra);
}

INSTANTIATE_TEST_SUITE_P(LowestFour, SlowRule, testing::Range(kLeast, kLeast + 4), NameOf);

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
