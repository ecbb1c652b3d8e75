// SPDX-License-Identifier: MIT
// The text file handle: one buffered file at a time, read as whitespace-
// separated numbers and lines, or written as numbers and CR LF line ends.
//
// No operation here ever stops the program. A failing operation records its
// number in PendingIoError and returns; reading and writing then do nothing
// until the caller has looked at the number. The caller alone decides to stop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error_number.h"
#include "platform/platform.h"

namespace tavlen {
namespace error {

// The text file layer's own number, beside the platform layers'
// (platform/error_number.h): an input token that is no number in range.
inline constexpr ErrorNumber kInvalidNumber = 106;

}  // namespace error

namespace textio {

// The number of the first failure not yet acted on; error::kNone when there
// is none.
extern ErrorNumber PendingIoError;

enum class FileState : std::uint8_t { kClosed, kReading, kWriting };

struct TextFile {
  static constexpr std::size_t kMaxName = 79;
  static constexpr std::size_t kBufferSize = 128;

  std::array<char, kMaxName + 1> name{};
  FileState state = FileState::kClosed;
  platform::Handle handle = platform::kNoHandle;
  std::array<std::uint8_t, kBufferSize> buffer{};
  // Reading: next unread byte and end of the valid bytes. Writing: position
  // is the number of bytes waiting, end is unused.
  std::size_t position = 0;
  std::size_t end = 0;
};

// Stores the name (cut to its first kMaxName bytes); the handle is closed.
// Touches no file and cannot fail.
void BindName(TextFile& file, std::string_view name);

void OpenForReading(TextFile& file);

// Creates the named file, or cuts an existing one to length 0.
void OpenForWriting(TextFile& file);

// Skips blanks and line ends, then converts the next token: an optional sign,
// then decimal digits or "$" and hexadecimal digits. An empty text gives 0; a
// malformed or out-of-range token gives 0 and records error::kInvalidNumber.
std::int32_t ReadInteger(TextFile& file);

// Moves past the next CR, where the line ends; stops in front of byte 26
// and at the end of the file. An LF right after the CR stays unread: every
// later read passes over it as it would over the rest of a line end.
void SkipLine(TextFile& file);

void WriteInteger(TextFile& file, std::int32_t value);
void WriteLineEnd(TextFile& file);

// Writes out what is waiting, then releases the handle. The handle is closed
// afterwards whatever failed; when both steps fail, the release's number is
// the one recorded.
void CloseFile(TextFile& file);

}  // namespace textio
}  // namespace tavlen
