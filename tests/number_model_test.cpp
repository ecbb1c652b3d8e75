// SPDX-License-Identifier: MIT
// The model the fuzz target trusts, held to hand-worked answers, and then
// the real reader held to the model over the fuzz seeds. A model that shared
// a mistake with the reader would pass the fuzzer; the answers here are what
// stops that.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/differential.h"
#include "fuzz/number_model.h"
#include "tests/memory_platform.h"
#include "tests/read_cases.h"
#include "tests/scratch.h"
#include "textio/textio.h"

namespace tavlen {
namespace {

// After one ReadInteger and one SkipLine: where the text is used up to, and
// what the next ReadInteger gives.
struct LineCase {
  std::string_view text;
  std::size_t position;
  std::int32_t next;
};

const LineCase kLines[] = {
    {"1\r\n2", 2, 2},     // the line ends at its CR; the LF is left, and passed over
    {"1\n2\r\n3", 4, 3},  // LF alone ends no line
    {"1\r\r\n2", 2, 2},   // of two CRs only the first goes
    {"1 x\r", 4, 0},
    {"1 junk\x1a\r\n2", 6, 0},  // stops at Ctrl-Z, and so does the next read
    {"1 no line end", 13, 0},
    {"1\r\n\r\n2", 2, 2},
};

TEST(NumberModel, TokensHaveTheirHandWorkedValues) {
  for (const tests::ReadCase& c : tests::ReadCases()) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    model::TextModel m(c.text);
    EXPECT_EQ(m.ReadInteger(), c.value);
    EXPECT_EQ(m.error(), c.error);
    // The reader must agree with the same answers, at any read size.
    for (const std::size_t chunk : differential::kChunks) {
      const std::vector<differential::Step> got = differential::RunReader(c.text, chunk);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0].value, c.value) << "reads of " << chunk;
      EXPECT_EQ(got[0].error, c.error) << "reads of " << chunk;
    }
  }
}

TEST(NumberModel, SkipLineStopsWhereTheLineEnds) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    model::TextModel m(c.text);
    m.ReadInteger();
    m.SkipLine();
    EXPECT_EQ(m.position(), c.position);
    EXPECT_EQ(m.ReadInteger(), c.next);
    EXPECT_EQ(differential::Compare(c.text), "");
  }
}

// A line that ends with the last byte of a full buffer: SkipLine stops at
// that CR and asks the system for nothing more, whatever follows.
TEST(NumberModel, SkipLineReadsNothingPastTheCr) {
  for (const std::string_view after : {"\n9", "9"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(after)));
    const std::string text = std::string(127, 'x') + "\r" + std::string(after);
    memory::Serve(text, 128);
    textio::PendingIoError = 0;
    textio::TextFile file;
    textio::BindName(file, "tavlen.in");
    textio::OpenForReading(file);
    textio::SkipLine(file);
    EXPECT_EQ(memory::Delivered(), 128u);
    EXPECT_EQ(textio::ReadInteger(file), 9);
    EXPECT_EQ(memory::Delivered(), text.size());
    EXPECT_EQ(textio::PendingIoError, 0);
    textio::CloseFile(file);
  }
}

// A failed token stops everything after it, in the model as in the reader.
TEST(NumberModel, NothingMovesAfterAnInvalidToken) {
  model::TextModel m("1x\r\n2\r\n");
  EXPECT_EQ(m.ReadInteger(), 0);
  const std::size_t after = m.position();
  EXPECT_EQ(after, 2u);
  m.SkipLine();
  EXPECT_EQ(m.ReadInteger(), 0);
  EXPECT_EQ(m.position(), after);
  EXPECT_EQ(m.error(), 106);
  EXPECT_EQ(differential::Compare("1x\r\n2\r\n"), "");
}

TEST(NumberModel, ReaderAgreesOnEveryFuzzSeed) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(TAVLEN_CORPUS_DIR))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << TAVLEN_CORPUS_DIR;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    EXPECT_EQ(differential::Compare(tests::ReadFile(seed)), "");
  }
}

}  // namespace
}  // namespace tavlen
