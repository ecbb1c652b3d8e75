// SPDX-License-Identifier: MIT
// The real number reader and the model, side by side on the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen::differential {

// What the reader shows after one operation: the value read (0 after a
// SkipLine), the pending error, and how many bytes of the text are used up.
struct Step {
  std::int32_t value;
  std::uint16_t error;
  std::size_t position;
  friend bool operator==(const Step&, const Step&) = default;
};

// The operations both sides run: read, skip the line, three times over, so
// each SkipLine's stopping place shows in the read that follows it.
constexpr int kRounds = 3;

// The real TextFile reading "tavlen.in" holding `text`, served by the
// memory platform (tests/memory_platform.h), at most `chunk` bytes a read.
std::vector<Step> RunReader(std::string_view text, std::size_t chunk);

std::vector<Step> RunModel(std::string_view text);

// The read sizes every comparison tries: what a regular file gives, and
// short reads that put the buffer boundary everywhere.
inline constexpr std::size_t kChunks[] = {128, 1, 3, 61, 127};

// Empty when reader and model agree on `text` for every chunk size;
// otherwise a description of the first difference.
std::string Compare(std::string_view text);

}  // namespace tavlen::differential
