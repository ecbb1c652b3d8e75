// SPDX-License-Identifier: MIT
// What ReadInteger gives for the text at the start of the input: the one
// table of hand-worked answers that the reader (on real files and from
// memory at every read size) and the fuzz target's model are all held to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error_number.h"
#include "tests/expected.h"

namespace tavlen::tests {

struct ReadCase {
  std::string text;
  std::int32_t value;
  ErrorNumber error;
};

inline const std::vector<ReadCase>& ReadCases() {
  using numbers::kNotANumber;
  auto Repeat = [](char c, std::size_t n) { return std::string(n, c); };
  static const std::vector<ReadCase> cases = {
      {"", 0, 0},
      {"  \r\n \r\n\t", 0, 0},
      {"\x1a", 0, 0},
      {"\x1a"
       "42",
       0, 0},
      {"42", 42, 0},
      {"  42\r\n", 42, 0},
      {"\t\r\n 42 99\r\n7", 42, 0},
      {"\x01\x7f", 0, kNotANumber},  // 127 is above the blanks: a token byte
      {"\x01\x02\x1f"
       "5",
       5, 0},  // every control byte but 26 separates
      {"+5", 5, 0},
      {"-0", 0, 0},
      {"007", 7, 0},
      {"$1A", 26, 0},
      {"$1a", 26, 0},
      {"-$10", -16, 0},
      {"$000000001", 1, 0},
      {"$FFFFFFFF", -1, 0},
      {"$80000000", -2147483647 - 1, 0},
      {"-$FFFFFFFF", 1, 0},
      {"-$80000000", -2147483647 - 1, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, kNotANumber},
      {"-2147483649", 0, kNotANumber},
      {"2684354560", 0, kNotANumber},
      {"99999999999999999999", 0, kNotANumber},
      {"$100000000", 0, kNotANumber},
      {"$0000000000000000FFFFFFFF", -1, 0},
      {"12abc", 0, kNotANumber},
      {"1e3", 0, kNotANumber},
      {"3.0", 0, kNotANumber},
      {"12,13", 0, kNotANumber},
      {"$1G", 0, kNotANumber},
      {"$1g", 0, kNotANumber},  // lower case ends at f as upper case does
      {"0x10", 0, kNotANumber},
      {"1$0", 0, kNotANumber},
      {"--1", 0, kNotANumber},
      {"+", 0, kNotANumber},
      {"-", 0, kNotANumber},
      {"$", 0, kNotANumber},
      {"+$", 0, kNotANumber},
      {"42\x1a"
       "99 more",
       42, 0},
      {"4\xb2", 0, kNotANumber},  // bytes above 127 are token bytes too
      // A token is read whole however long it is, never cut after some
      // number of bytes: leading zeros cost nothing, and nothing of the token
      // is left behind for the rest of the line. So 39 zeros and a 5 are 5,
      // and 31 zeros and 42 are 42, not 4 with the 2 left over.
      {Repeat('0', 39) + "5", 5, 0},
      {Repeat('0', 31) + "42", 42, 0},
      {"-" + Repeat('0', 300) + "2147483648", -2147483647 - 1, 0},
      {"$" + Repeat('0', 200) + "7fffffff", 2147483647, 0},
      {Repeat('1', 33), 0, kNotANumber},
      {Repeat('0', 200) + "x", 0, kNotANumber},
      // Hand-worked in the first place for the fuzz target's model.
      {" \t\r\n", 0, 0},
      {"  \x1a 5", 0, 0},
      {"-42", -42, 0},
      {std::string("\x00\x1f"
                   "9 ",
                   4),
       9, 0},  // a NUL byte is a blank like any other
      {"12\x1a", 12, 0},
      {"+2147483648", 0, kNotANumber},
      {"$7fffFFFF", 2147483647, 0},
      {"+$a", 10, 0},
      {"$0000000000000000000FF", 255, 0},
      {"$0", 0, 0},
      {"-$", 0, kNotANumber},
      {"+-5", 0, kNotANumber},
      {"$-5", 0, kNotANumber},
      {"12a", 0, kNotANumber},
      {"1-2", 0, kNotANumber},
      {"7\xff", 0, kNotANumber},
      {"7\x7f", 0, kNotANumber},
      // Text that is not one byte per character, as the page warns: 25 and
      // CR LF in UTF-16LE is 2 and a NUL; in UTF-16BE a NUL, then 2; either
      // byte order mark, or UTF-8's, is part of the first token.
      {std::string("2\x00"
                   "5\x00\r\x00\n\x00",
                   8),
       2, 0},
      {std::string("\x00"
                   "2\x00"
                   "5",
                   4),
       2, 0},
      {std::string("\xff\xfe"
                   "2\x00"
                   "5\x00",
                   6),
       0, kNotANumber},
      {"\xef\xbb\xbf"
       "25",
       0, kNotANumber},
  };
  return cases;
}

}  // namespace tavlen::tests
