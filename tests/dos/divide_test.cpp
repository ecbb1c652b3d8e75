// SPDX-License-Identifier: MIT
// The 64-bit division helpers of tavlen.com's runtime, compiled for this
// machine, against the host's own division; the counts at the ends of the
// range go through them in the image, on the emulated PC and under DOSBox.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dos/divide.h"

namespace tavlen::dos_test {
namespace {

TEST(DosDivision, MatchesTheHostsDivision) {
  const std::int64_t values[] = {
      0,           1,           2,         5,          6,          7,           -1,
      -2,          -5,          -6,        -7,         4294967296, -4294967298, 3489660917,
      2147483647,  -2147483648, 858993456, 2684354559, INT64_MAX,  INT64_MIN,   INT64_MIN + 1,
      0x123456789, -0x123456789};
  for (const std::int64_t n : values) {
    for (const std::int64_t d : values) {
      if (d == 0 || (n == INT64_MIN && d == -1)) continue;
      SCOPED_TRACE(std::to_string(n) + " / " + std::to_string(d));
      const auto s = platform::dos::DivideSigned(n, d);
      EXPECT_EQ(s.quotient, n / d);
      EXPECT_EQ(s.remainder, n % d);
      const auto un = static_cast<std::uint64_t>(n);
      const auto ud = static_cast<std::uint64_t>(d);
      const auto u = platform::dos::DivideUnsigned(un, ud);
      EXPECT_EQ(u.quotient, un / ud);
      EXPECT_EQ(u.remainder, un % ud);
    }
  }
}

}  // namespace
}  // namespace tavlen::dos_test
