// SPDX-License-Identifier: MIT
#include "textio/textio.h"

#include <algorithm>
#include <optional>

namespace tavlen::textio {

ErrorNumber PendingIoError = error::kNone;

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;  // Ctrl-Z: nothing after it is text
constexpr std::uint8_t kLastBlank = 32;  // every byte up to space separates tokens

void Record(ErrorNumber number) {
  if (PendingIoError == error::kNone) PendingIoError = number;
}

// Makes sure a byte is waiting at the read position, refilling the buffer
// from the file when it has been used up. False at the end of the file and
// after a failed read, which leaves the buffer empty and so ends reading too.
bool Fill(TextFile& file) {
  if (file.position < file.end) return true;
  file.position = 0;
  file.end = 0;
  if (file.state != FileState::kReading) return false;
  std::size_t got = 0;
  if (const ErrorNumber e =
          platform::ReadHandle(file.handle, file.buffer.data(), file.buffer.size(), got)) {
    Record(e);
    return false;
  }
  file.end = got;
  return got > 0;
}

std::uint8_t Peek(const TextFile& file) {
  return file.buffer[file.position];
}

// Converts a token one byte at a time, so a token of any length needs no
// storage: leading zeros cost nothing, and once the magnitude is out of range
// it stays out of range whatever follows.
class NumberScanner {
 public:
  void Take(std::uint8_t byte) {
    switch (stage_) {
      case Stage::kStart:
        if (byte == '+' || byte == '-') {
          negative_ = byte == '-';
          stage_ = Stage::kSign;
          return;
        }
        [[fallthrough]];
      case Stage::kSign:
        if (byte == '$') {
          stage_ = Stage::kDollar;
        } else if (const auto digit = DecimalDigit(byte)) {
          stage_ = Stage::kDecimal;
          AddDigit(10, *digit, negative_ ? kDecimalNegativeLimit : kDecimalPositiveLimit);
        } else {
          stage_ = Stage::kBad;
        }
        return;
      case Stage::kDecimal:
        if (const auto digit = DecimalDigit(byte)) {
          AddDigit(10, *digit, negative_ ? kDecimalNegativeLimit : kDecimalPositiveLimit);
        } else {
          stage_ = Stage::kBad;
        }
        return;
      case Stage::kDollar:
      case Stage::kHex:
        if (const auto digit = HexDigit(byte)) {
          stage_ = Stage::kHex;
          AddDigit(16, *digit, kHexLimit);
        } else {
          stage_ = Stage::kBad;
        }
        return;
      case Stage::kBad:
        return;
    }
  }

  // The value, or nothing when the token is not a number in range.
  std::optional<std::int32_t> Finish() const {
    if (out_of_range_ || (stage_ != Stage::kDecimal && stage_ != Stage::kHex)) return {};
    // Hexadecimal gives the 32 bits themselves, read as two's complement and
    // then negated; decimal gives a magnitude that fits its sign. Either way
    // negation modulo 2^32 is the right answer.
    const auto bits = static_cast<std::uint32_t>(magnitude_);
    return static_cast<std::int32_t>(negative_ ? 0u - bits : bits);
  }

 private:
  enum class Stage : std::uint8_t { kStart, kSign, kDollar, kDecimal, kHex, kBad };

  static constexpr std::uint64_t kDecimalPositiveLimit = 2147483647;
  static constexpr std::uint64_t kDecimalNegativeLimit = 2147483648;
  static constexpr std::uint64_t kHexLimit = 0xFFFFFFFF;

  static std::optional<std::uint32_t> DecimalDigit(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    return {};
  }

  static std::optional<std::uint32_t> HexDigit(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return {};
  }

  void AddDigit(std::uint64_t base, std::uint32_t digit, std::uint64_t limit) {
    if (out_of_range_) return;
    // magnitude_ <= limit < 2^32 here, so this cannot overflow 64 bits.
    magnitude_ = magnitude_ * base + digit;
    if (magnitude_ > limit) out_of_range_ = true;
  }

  Stage stage_ = Stage::kStart;
  bool negative_ = false;
  bool out_of_range_ = false;
  std::uint64_t magnitude_ = 0;
};

// Sends the waiting bytes to the file in one transfer. The buffer is empty
// afterwards in every case: bytes of a failed transfer are dropped.
ErrorNumber WriteOut(TextFile& file) {
  const std::size_t count = file.position;
  file.position = 0;
  if (count == 0) return error::kNone;
  std::size_t written = 0;
  if (const ErrorNumber e = platform::WriteHandle(file.handle, file.buffer.data(), count, written))
    return e;
  return written == count ? error::kNone : error::kDiskFull;
}

void Put(TextFile& file, std::uint8_t byte) {
  if (PendingIoError != error::kNone || file.state != FileState::kWriting) return;
  file.buffer[file.position++] = byte;
  if (file.position == file.buffer.size()) {
    if (const ErrorNumber e = WriteOut(file)) Record(e);
  }
}

void Open(TextFile& file, FileState state) {
  if (file.state != FileState::kClosed) CloseFile(file);
  file.position = 0;
  file.end = 0;
  platform::Handle handle = platform::kNoHandle;
  const ErrorNumber e = state == FileState::kReading
                            ? platform::OpenReadOnly(file.name.data(), handle)
                            : platform::CreateOrTruncate(file.name.data(), handle);
  if (e != error::kNone) {
    Record(e);
    return;
  }
  file.handle = handle;
  file.state = state;
}

}  // namespace

void BindName(TextFile& file, std::string_view name) {
  const std::size_t length = std::min(name.size(), TextFile::kMaxName);
  std::copy_n(name.begin(), length, file.name.begin());
  file.name[length] = '\0';
  file.state = FileState::kClosed;
  file.handle = platform::kNoHandle;
  file.position = 0;
  file.end = 0;
}

void OpenForReading(TextFile& file) {
  Open(file, FileState::kReading);
}

void OpenForWriting(TextFile& file) {
  Open(file, FileState::kWriting);
}

std::int32_t ReadInteger(TextFile& file) {
  if (PendingIoError != error::kNone) return 0;
  while (Fill(file) && Peek(file) <= kLastBlank && Peek(file) != kEndOfText) ++file.position;
  if (PendingIoError != error::kNone || file.position == file.end || Peek(file) == kEndOfText)
    return 0;

  NumberScanner scanner;
  while (Fill(file) && Peek(file) > kLastBlank) {
    scanner.Take(Peek(file));
    ++file.position;
  }
  if (PendingIoError != error::kNone) return 0;
  const auto value = scanner.Finish();
  if (!value) {
    Record(error::kInvalidNumber);
    return 0;
  }
  return *value;
}

// The line ends at its CR, and nothing past it is looked at. Whether an LF
// follows could be known only from the next byte, which may need a read: one
// that waits for a writer (a FIFO, a pipe, a terminal) or fails, for a byte
// no later read needs, since ReadInteger passes over an LF as a blank and
// SkipLine finds no line end in one.
void SkipLine(TextFile& file) {
  if (PendingIoError != error::kNone) return;
  while (Fill(file)) {
    const std::uint8_t byte = Peek(file);
    if (byte == kEndOfText) return;
    ++file.position;
    if (byte == kCarriageReturn) return;
  }
}

void WriteInteger(TextFile& file, std::int32_t value) {
  // Ten digits and a sign hold every 32-bit value; the magnitude is taken
  // in unsigned arithmetic so the most negative value needs no special case.
  char text[11];
  std::size_t length = 0;
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  do {
    text[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[length++] = '-';
  while (length > 0) Put(file, static_cast<std::uint8_t>(text[--length]));
}

void WriteLineEnd(TextFile& file) {
  Put(file, kCarriageReturn);
  Put(file, kLineFeed);
}

void CloseFile(TextFile& file) {
  if (file.state == FileState::kClosed) return;
  ErrorNumber failed = error::kNone;
  // Bytes behind a failure already recorded belong to a statement that has
  // failed; they are dropped rather than written after it.
  if (file.state == FileState::kWriting) {
    if (PendingIoError == error::kNone)
      failed = WriteOut(file);
    else
      file.position = 0;
  }
  const platform::Use use =
      file.state == FileState::kWriting ? platform::Use::kWriting : platform::Use::kReading;
  if (const ErrorNumber released = platform::CloseHandle(file.handle, use)) failed = released;
  file.state = FileState::kClosed;
  file.handle = platform::kNoHandle;
  file.position = 0;
  file.end = 0;
  if (failed != error::kNone) Record(failed);
}

}  // namespace tavlen::textio
