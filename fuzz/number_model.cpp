// SPDX-License-Identifier: MIT
#include "fuzz/number_model.h"

#include <string>

namespace tavlen::model {
namespace {

constexpr char kEndOfText = '\x1a';
// Written out rather than taken from the program's own constants: a judge
// that shared a wrong number with the reader would agree with it.
constexpr std::uint16_t kInvalid = 106;

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c) {
  if (IsDecimal(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Digits of the same length compare as numbers when compared as strings.
bool NotAbove(const std::string& digits, const std::string& limit) {
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

}  // namespace

TokenValue ValueOf(std::string_view token) {
  const TokenValue bad{0, kInvalid};
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  const bool hex = !token.empty() && token[0] == '$';
  if (hex) token.remove_prefix(1);
  if (token.empty()) return bad;
  for (const char c : token)
    if (!(hex ? IsHex(c) : IsDecimal(c))) return bad;

  std::string digits(token);
  digits.erase(0, digits.find_first_not_of('0'));  // all zeros leave ""

  std::uint64_t magnitude = 0;
  if (hex) {
    if (digits.size() > 8) return bad;
    for (const char c : digits) magnitude = magnitude * 16 + HexValue(c);
  } else {
    if (!NotAbove(digits, negative ? "2147483648" : "2147483647")) return bad;
    for (const char c : digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  // The 32 bits, negated in 64-bit arithmetic and cut back to 32.
  const std::int64_t wide =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide) & 0xFFFFFFFFu);
  return {static_cast<std::int32_t>(low), 0};
}

std::int32_t TextModel::ReadInteger() {
  if (error_ != 0) return 0;
  while (position_ < text_.size() && IsBlank(text_[position_]) && text_[position_] != kEndOfText)
    ++position_;
  if (position_ == text_.size() || text_[position_] == kEndOfText) return 0;
  const std::size_t start = position_;
  while (position_ < text_.size() && !IsBlank(text_[position_])) ++position_;
  const TokenValue token = ValueOf(text_.substr(start, position_ - start));
  error_ = token.error;
  return token.value;
}

void TextModel::SkipLine() {
  if (error_ != 0) return;
  const std::size_t stop = text_.find_first_of(std::string_view("\r\x1a", 2), position_);
  if (stop == std::string_view::npos) {
    position_ = text_.size();
    return;
  }
  // The line ends at the CR itself; an LF after it is left to what comes
  // next, which passes over it.
  position_ = text_[stop] == kEndOfText ? stop : stop + 1;
}

}  // namespace tavlen::model
