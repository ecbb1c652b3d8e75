// SPDX-License-Identifier: MIT
// What the tests that run tavlen.com on the emulated PC share: the image,
// the N they run it on unless they say otherwise, and what holds for a run
// that ends itself and for one the start-up refuses. A test program that
// includes it is built with TAVLEN_DOS_COM naming the image.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dos/emulator.h"
#include "tests/expected.h"
#include "tests/scratch.h"

namespace tavlen::dos_test {

inline const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> image = ReadImage(TAVLEN_DOS_COM);
  return image;
}

inline constexpr std::int32_t kN = 1234;

// The calls a run made, and what went wrong on the PC, for a message.
inline std::string Describe(const PcOutcome& outcome) {
  std::string text = "calls:";
  for (const Call& call : outcome.calls) text += " " + FunctionName(call.function);
  for (const std::string& failure : outcome.failures) text += "; " + failure;
  return text;
}

// Nothing went wrong on the PC: each thing that did is a failure of its own.
inline void ExpectSound(const PcOutcome& outcome) {
  for (const std::string& failure : outcome.failures) ADD_FAILURE() << failure;
}

// What holds for a run that ends itself, by whatever way: function 4Ch,
// both vectors at that moment as they were found, the report (if any)
// through function 06h.
inline void ExpectEndedItself(const PcOutcome& outcome, int status, const std::string& console) {
  ExpectSound(outcome);
  EXPECT_EQ(outcome.end, End::kExit) << Describe(outcome);
  EXPECT_EQ(outcome.status, status) << Describe(outcome);
  EXPECT_EQ(outcome.console, console);
  EXPECT_EQ(outcome.control_c_at_end, kDosControlC);
  EXPECT_EQ(outcome.critical_error_at_end, kDosCriticalError);
}

// The status of a run that ends through int 20h, as one on DOS 1 does.
inline constexpr int kNoStatus = -1;

// A start-up refusal, before any vector or file is touched: DOS's version
// asked with AL = 0 (DOS 1, which lacks function 30h, leaves AL as it is),
// the one line through function 06h, and the end: function 4Ch with the
// status, or int 20h for kNoStatus. tavlen.out is still the older one.
inline void ExpectRefusedAtStart(const PcOutcome& outcome, int status, const std::string& line) {
  ExpectSound(outcome);
  EXPECT_EQ(outcome.end, status == kNoStatus ? End::kInt20 : End::kExit) << Describe(outcome);
  EXPECT_EQ(outcome.status, status) << Describe(outcome);
  EXPECT_EQ(outcome.console, line);
  EXPECT_EQ(outcome.control_c_at_end, kDosControlC);
  EXPECT_EQ(outcome.critical_error_at_end, kDosCriticalError);
  ASSERT_FALSE(outcome.calls.empty());
  EXPECT_EQ(outcome.calls.front().function, kGetVersion) << Describe(outcome);
  EXPECT_EQ(outcome.calls.front().al, 0);
  for (std::size_t i = 1; i < outcome.calls.size(); ++i) {
    const bool ends = i + 1 == outcome.calls.size() && status != kNoStatus;
    EXPECT_EQ(outcome.calls[i].function, ends ? kTerminate : kConsoleIo) << Describe(outcome);
  }
  EXPECT_EQ(tests::ReadFile("tavlen.out"), tests::kSentinel);
}

}  // namespace tavlen::dos_test
