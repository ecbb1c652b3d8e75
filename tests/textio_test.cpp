// SPDX-License-Identifier: MIT
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/read_cases.h"
#include "tests/scratch.h"
#include "textio/textio.h"

namespace tavlen::textio {
namespace {

using tavlen::tests::ReadFile;
using tavlen::tests::ScratchFolder;
using tavlen::tests::WriteFile;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { PendingIoError = 0; }
  void TearDown() override {
    CloseFile(file_);
    PendingIoError = 0;
  }

  // Opens a file holding exactly these bytes for reading.
  TextFile& OpenHolding(const std::string& bytes) {
    WriteFile("in", bytes);
    BindName(file_, "in");
    OpenForReading(file_);
    EXPECT_EQ(PendingIoError, 0);
    return file_;
  }

  ScratchFolder scratch_;
  TextFile file_;
};

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

TEST_F(TextFileTest, ReadIntegerFollowsTheSyntax) {
  for (const tests::ReadCase& c : tests::ReadCases()) {
    PendingIoError = 0;
    TextFile& file = OpenHolding(c.text);
    EXPECT_EQ(ReadInteger(file), c.value) << "text: " << ::testing::PrintToString(c.text);
    EXPECT_EQ(PendingIoError, c.error) << "text: " << ::testing::PrintToString(c.text);
    CloseFile(file);
  }
}

TEST_F(TextFileTest, TokensAndBlanksAcrossBufferBoundaries) {
  // Blanks fill the first buffer, the number straddles the refill.
  TextFile& a = OpenHolding(Repeat(' ', 126) + "12345\r\n");
  EXPECT_EQ(ReadInteger(a), 12345);
  CloseFile(a);
  // A token of several buffers' length.
  TextFile& b = OpenHolding(Repeat('0', 1000) + "-1 6");
  EXPECT_EQ(ReadInteger(b), 0);
  EXPECT_EQ(PendingIoError, tests::numbers::kNotANumber);
  CloseFile(b);
  PendingIoError = 0;
  TextFile& c = OpenHolding(Repeat('\n', 300) + "77");
  EXPECT_EQ(ReadInteger(c), 77);
  EXPECT_EQ(PendingIoError, 0);
}

TEST_F(TextFileTest, ReadIntegerLeavesTheByteAfterTheToken) {
  // Byte 26 ends the text and stays unread, so nothing after it is a number.
  TextFile& file = OpenHolding("5\x1a 6");
  EXPECT_EQ(ReadInteger(file), 5);
  EXPECT_EQ(ReadInteger(file), 0);
  SkipLine(file);
  EXPECT_EQ(ReadInteger(file), 0);
  EXPECT_EQ(PendingIoError, 0);
}

// The text after SkipLine, as the reads after it see it: after skips more
// SkipLines, the next ReadInteger gives next, and no error.
struct SkipCase {
  std::string text;
  int skips;
  std::int32_t next;
};

TEST_F(TextFileTest, SkipLineStopsAfterTheLineEnd) {
  const SkipCase cases[] = {
      {"12\r34\r56", 0, 34},      // the line ends at its CR
      {"12\r\r34\r56", 1, 34},    // of two CRs only the first: the second is a line
      {"12\n34\r\n56", 0, 56},    // an LF alone does not end a line
      {"12\r\n\n34\r56", 1, 56},  // an LF after the CR ends no line of its own
      {"12\x1a\r\n34", 0, 0},     // byte 26 stops it unconsumed, and every read after
      {"12\x1a\r\n34", 1, 0},
      {"12\r\x1a"
       "34",
       0, 0},
      {"\r\n34", 0, 34},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    TextFile& file = OpenHolding(c.text);
    SkipLine(file);
    for (int i = 0; i < c.skips; ++i) SkipLine(file);
    EXPECT_EQ(ReadInteger(file), c.next);
    EXPECT_EQ(PendingIoError, 0);
    CloseFile(file);
  }
}

// The CR is the last byte of the first buffer. The line ends there, and
// whatever the next byte is, the next ReadInteger takes the next line whole,
// passing over an LF as over any blank. (That SkipLine reads nothing past
// the CR shows in the reads the memory platform hands out,
// tests/number_model_test.cpp, and end to end with a FIFO whose writer
// stays open.)
TEST_F(TextFileTest, SkipLineReadsNothingPastTheCr) {
  for (const char* after : {"\n9", "9"}) {
    SCOPED_TRACE(::testing::PrintToString(after));
    TextFile& file = OpenHolding(Repeat('x', 127) + "\r" + after);
    SkipLine(file);
    EXPECT_EQ(ReadInteger(file), 9);
    EXPECT_EQ(PendingIoError, 0);
    CloseFile(file);
  }
  // A line longer than the buffer, and one that ends with the file.
  TextFile& c = OpenHolding(Repeat('y', 500) + "\r\n" + "8\r\n");
  SkipLine(c);
  EXPECT_EQ(ReadInteger(c), 8);
  SkipLine(c);
  SkipLine(c);
  EXPECT_EQ(ReadInteger(c), 0);
  EXPECT_EQ(PendingIoError, 0);
}

// The LF that SkipLine leaves after a CR makes no difference to any later
// read: lines, values and errors are those of the same text with each CR LF
// a lone CR.
TEST_F(TextFileTest, AnLfLeftAfterTheCrChangesNoLaterRead) {
  struct Seen {
    std::int32_t value;
    ErrorNumber error;
    bool operator==(const Seen&) const = default;
  };
  auto read_lines = [&](const std::string& text) {
    std::vector<Seen> seen;
    PendingIoError = 0;
    TextFile& file = OpenHolding(text);
    for (int line = 0; line < 4; ++line) {
      const std::int32_t value = ReadInteger(file);
      SkipLine(file);
      seen.push_back({value, PendingIoError});
    }
    CloseFile(file);
    PendingIoError = 0;
    return seen;
  };
  const std::string texts[] = {
      "1 a\r\n2 b\r\n3 c\r\n4",
      "1\r\n\r\n2\r\n\n3\r\n",
      std::string("5 x\r\n\x1a") + "6\r\n",  // byte 26 ends the text for every read
      "7\r\n12abc\r\n8",
      Repeat(' ', 126) + "1\r\n2\r\n",
  };
  for (const std::string& text : texts) {
    std::string bare;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) bare += text[i];
    EXPECT_EQ(read_lines(text), read_lines(bare)) << ::testing::PrintToString(text);
  }
}

TEST_F(TextFileTest, NothingHappensWhileAnErrorIsPending) {
  TextFile& in = OpenHolding("1\r\n2\r\n");
  PendingIoError = 5;
  EXPECT_EQ(ReadInteger(in), 0);
  SkipLine(in);
  PendingIoError = 0;
  EXPECT_EQ(ReadInteger(in), 1);  // nothing was consumed meanwhile
  CloseFile(in);

  BindName(file_, "out");
  OpenForWriting(file_);
  WriteInteger(file_, 7);
  PendingIoError = 5;
  WriteInteger(file_, 8);
  WriteLineEnd(file_);
  CloseFile(file_);
  // The bytes buffered before the failure belong to a failed statement.
  EXPECT_EQ(ReadFile("out"), "");
  EXPECT_EQ(PendingIoError, 5);
}

TEST_F(TextFileTest, WritesDecimalTextAndCrLf) {
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0\r\n"},
      {-1, "-1\r\n"},
      {7, "7\r\n"},
      {1000, "1000\r\n"},
      {2147483647, "2147483647\r\n"},
      {-2147483647 - 1, "-2147483648\r\n"},
  };
  for (const auto& [value, bytes] : cases) {
    BindName(file_, "out");
    OpenForWriting(file_);
    WriteInteger(file_, value);
    WriteLineEnd(file_);
    CloseFile(file_);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(ReadFile("out"), bytes);
  }
}

TEST_F(TextFileTest, WritingPastTheBufferKeepsEveryByteInOrder) {
  std::string expected;
  BindName(file_, "out");
  OpenForWriting(file_);
  for (std::int32_t i = 0; i < 100; ++i) {
    WriteInteger(file_, i * 9973 - 50000);
    WriteLineEnd(file_);
    expected += std::to_string(i * 9973 - 50000) + "\r\n";
  }
  CloseFile(file_);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(ReadFile("out"), expected);
}

TEST_F(TextFileTest, OpenForWritingCutsAnExistingFile) {
  WriteFile("out", std::string(1000, 'z'));
  BindName(file_, "out");
  OpenForWriting(file_);
  WriteInteger(file_, 3);
  CloseFile(file_);
  EXPECT_EQ(ReadFile("out"), "3");
}

TEST_F(TextFileTest, FullDiskIsReportedWhenTheBufferGoesOut) {
  // Three bytes stay in the buffer until the close writes them out.
  BindName(file_, "/dev/full");
  OpenForWriting(file_);
  ASSERT_EQ(PendingIoError, 0);
  WriteInteger(file_, 2);
  WriteLineEnd(file_);
  EXPECT_EQ(PendingIoError, 0);
  CloseFile(file_);
  EXPECT_EQ(PendingIoError, tests::numbers::kShortWrite);
  EXPECT_EQ(file_.state, FileState::kClosed);

  // A buffer that fills up goes out at once, and the rest is then skipped.
  PendingIoError = 0;
  OpenForWriting(file_);
  for (int i = 0; i < 20; ++i) WriteInteger(file_, 123456789);
  EXPECT_EQ(PendingIoError, tests::numbers::kShortWrite);
}

TEST_F(TextFileTest, OpenFailuresCarryThePlatformNumber) {
  std::filesystem::create_directory("folder");
  WriteFile("plain", "1");
  tests::MakeSymlink("loop", "loop");
  struct OpenCase {
    const char* name;
    bool writing;
    std::uint16_t error;
  };
  const OpenCase cases[] = {
      {"missing", false, 2},  {"folder", false, 5}, {"folder", true, 5}, {"nodir/out", true, 3},
      {"plain/in", false, 3}, {"loop", false, 3},   {"loop", true, 3},
  };
  for (const OpenCase& c : cases) {
    PendingIoError = 0;
    BindName(file_, c.name);
    c.writing ? OpenForWriting(file_) : OpenForReading(file_);
    EXPECT_EQ(PendingIoError, c.error) << c.name << (c.writing ? " for writing" : " for reading");
    EXPECT_EQ(file_.state, FileState::kClosed);
  }
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

TEST_F(TextFileTest, BindNameKeepsAtMost79Bytes) {
  const std::string name = std::string(79, 'n');
  BindName(file_, name + "tail");
  EXPECT_EQ(std::string(file_.name.data()), name);
}

}  // namespace
}  // namespace tavlen::textio
