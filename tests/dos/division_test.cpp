// SPDX-License-Identifier: MIT
// The 64-bit division helpers of tavlen.com, the object file it links, run
// on the emulated CPU through the test image divide_probe.com
// (divide_probe.S) and held to this machine's own division: divisors on
// both sides of 2^16, 2^32 and 2^63, quotients that fill 32 and 64 bits,
// the most negative dividend and divisor, every sign.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/dos/bare_pc.h"
#include "tests/dos/emulator.h"

namespace tavlen::dos_test {
namespace {

// The probe's layout (divide_probe.S): the count and the cases in, the
// results out, and what it leaves in EBX.
constexpr std::uint16_t kCountAt = 0x4000;
constexpr std::uint16_t kCasesAt = 0x4010;
constexpr std::uint16_t kResultsAt = 0x8000;
// Two 8-byte numbers, the dividend and then the divisor.
constexpr std::size_t kCaseBytes = 16;
// Four 8-byte numbers (unsigned quotient and remainder, then signed quotient and remainder),
// followed by 4 bytes of EBX and 4 of ESP: 32 + 8 = 40.
constexpr std::size_t kResultBytes = 40;
constexpr std::uint32_t kEbx = 0x5AA5C3E1;
// Keeps the areas apart within the 64 KB segment: 400 cases take 1900h bytes and end at 5910h,
// below the results at 8000h; 400 results take 3E80h and end at BE80h, well below the stack at
// FFFEh.
constexpr std::size_t kCasesPerRun = 400;

struct Case {
  std::uint64_t dividend;
  std::uint64_t divisor;
};

// Stores the low byte first, as the x86 reads it: 1234h with size 2 becomes 34h, 12h. The vector
// must already reach at + size, and size is at most 8, since a shift by 64 bits is undefined.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  // Goes from the highest byte down, so 34h, 12h gives 12h and then 1234h. The index is i - 1
  // because an unsigned i could not count below zero to end the loop.
  for (std::size_t i = size; i > 0; --i) value = value << 8 | bytes[at + i - 1];
  return value;
}

std::vector<Case> Cases() {
  const std::uint64_t magnitudes[] = {1,
                                      2,
                                      3,
                                      6,
                                      7,
                                      10,
                                      0xFFFF,
                                      0x10000,
                                      0x10001,
                                      0x7FFFFFFF,
                                      0x80000000,
                                      0xFFFFFFFF,
                                      0x100000000,
                                      0x100000001,
                                      0x1FFFFFFFF,
                                      0x123456789,
                                      858993456,
                                      2684354559,
                                      3489660917,
                                      4294967298,
                                      0xFFFFFFFE00000001,  // (2^32 - 1)^2
                                      0xFFFFFFFF00000000,
                                      0x7FFFFFFFFFFFFFFF,
                                      0x8000000000000000,
                                      0x8000000000000001,
                                      0xFFFFFFFFFFFFFFFE,
                                      0xFFFFFFFFFFFFFFFF};
  // Zero goes in by itself: it is its own negative, and it serves as a dividend only.
  std::vector<std::uint64_t> values = {0};
  for (const std::uint64_t m : magnitudes) {
    values.push_back(m);
    // Unsigned subtraction wraps to the two's complement: for 7 it gives FFFFFFFFFFFFFFF9h, which
    // is -7 to the signed helper and a number near 2^64 to the unsigned one. 2^63 comes out as
    // itself, so some pairs repeat, which does no harm.
    values.push_back(0 - m);
  }
  std::vector<Case> cases;
  // 27 magnitudes give 55 values, and with zero left out as a divisor 55 * 54 = 2970 cases.
  for (const std::uint64_t n : values)
    for (const std::uint64_t d : values)
      if (d != 0) cases.push_back({n, d});
  return cases;
}

TEST(DosDivision, TheHelpersDivideAsThisMachineDoes) {
  const std::vector<std::uint8_t> probe = ReadImage(TAVLEN_DOS_DIVIDE_PROBE);
  ASSERT_FALSE(probe.empty()) << TAVLEN_DOS_DIVIDE_PROBE << " is missing: run the dos workflow";
  const std::vector<Case> all = Cases();
  for (std::size_t first = 0; first < all.size(); first += kCasesPerRun) {
    // The last run takes what is left: after seven runs of 400, the eighth has 170 cases.
    const std::size_t count = std::min(kCasesPerRun, all.size() - first);
    // Offsets in here count from kCountAt, where RunBare puts the block, so the cases start at
    // 10h. The bytes between the count and the first case stay zero.
    std::vector<std::uint8_t> input(kCasesAt - kCountAt + count * kCaseBytes);
    Put(input, 0, count, 2);
    for (std::size_t i = 0; i < count; ++i) {
      Put(input, kCasesAt - kCountAt + i * kCaseBytes, all[first + i].dividend, 8);
      Put(input, kCasesAt - kCountAt + i * kCaseBytes + 8, all[first + i].divisor, 8);
    }
    const BareRun run = RunBare(probe, kCountAt, input);
    // Stops the test here, since the results of a run that did not end properly mean nothing.
    ASSERT_EQ(run.failure, "");
    for (std::size_t i = 0; i < count; ++i) {
      const Case& c = all[first + i];
      // The same 64 bits read as signed, so one case serves both kinds of division.
      const auto n = static_cast<std::int64_t>(c.dividend);
      const auto d = static_cast<std::int64_t>(c.divisor);
      SCOPED_TRACE(std::to_string(c.dividend) + " / " + std::to_string(c.divisor) + ", signed " +
                   std::to_string(n) + " / " + std::to_string(d));
      // Unlike the input, the segment comes back whole, so this is the plain segment offset:
      // result 2 is at 8000h + 80 = 8050h.
      const std::size_t at = kResultsAt + i * kResultBytes;
      EXPECT_EQ(Get(run.segment, at, 8), c.dividend / c.divisor);
      EXPECT_EQ(Get(run.segment, at + 8, 8), c.dividend % c.divisor);
      // The most negative number divided by -1 does not fit in 64 bits, and C++ leaves it
      // undefined on this machine, so there is nothing to compare with. The unsigned half of that
      // case is still checked above: quotient 0, remainder 2^63.
      if (n != std::numeric_limits<std::int64_t>::min() || d != -1) {
        EXPECT_EQ(static_cast<std::int64_t>(Get(run.segment, at + 16, 8)), n / d);
        EXPECT_EQ(static_cast<std::int64_t>(Get(run.segment, at + 24, 8)), n % d);
      }
      EXPECT_EQ(Get(run.segment, at + 32, 4), kEbx) << "EBX not kept";
      // SP as at the start (FFFEh), the upper half zeroed by the probe.
      EXPECT_EQ(Get(run.segment, at + 36, 4), 0xFFFEU) << "ESP not kept";
    }
  }
}

}  // namespace
}  // namespace tavlen::dos_test
