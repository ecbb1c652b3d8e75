// SPDX-License-Identifier: MIT
// A plain reading of the input syntax, kept apart from the text file layer
// and written the obvious way: find the token with string rules, check its
// shape, compare the digits as strings. It is slow and needs the whole text
// at once, which is exactly what makes it a fair judge of the real reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlen::model {

class TextModel {
 public:
  explicit TextModel(std::string_view text) : text_(text) {}

  std::int32_t ReadInteger();
  void SkipLine();

  std::uint16_t error() const { return error_; }
  // How many bytes of the text have been used up.
  std::size_t position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::uint16_t error_ = 0;
};

// The value of one token (a non-empty run of bytes above 32), or 106.
struct TokenValue {
  std::int32_t value;
  std::uint16_t error;
};
TokenValue ValueOf(std::string_view token);

}  // namespace tavlen::model
