// SPDX-License-Identifier: MIT
#include "solver/run.h"

#include <optional>

#include "platform/platform.h"
#include "solver/solver.h"
#include "textio/textio.h"

namespace tavlen {

using namespace textio;

namespace {

// Nothing when no file operation has failed since the last check; otherwise
// the pending number and this check's location.
std::optional<Failure> CheckIo(Location where) {
  if (PendingIoError == error::kNone) return {};
  return Failure{PendingIoError, where};
}

// Each early return leaves the handle as the failed statement left it, open
// or not: what its buffer still holds belongs to that statement and is
// dropped, and the process end releases the handle.
std::optional<Failure> RunSequence() {
  PendingIoError = error::kNone;
  TextFile file;

  BindName(file, kInputName);
  OpenForReading(file);
  if (auto failure = CheckIo(check::kOpenInput)) return failure;

  const std::int32_t N = ReadInteger(file);
  SkipLine(file);
  if (auto failure = CheckIo(check::kReadInput)) return failure;

  CloseFile(file);
  if (auto failure = CheckIo(check::kCloseInput)) return failure;

  const std::int32_t tally = CountFor(N);

  // The output file is created only now, so any failure before this point
  // leaves an existing one exactly as it was.
  BindName(file, kOutputName);
  OpenForWriting(file);
  if (auto failure = CheckIo(check::kCreateOutput)) return failure;

  WriteInteger(file, tally);
  WriteLineEnd(file);
  if (auto failure = CheckIo(check::kWriteOutput)) return failure;

  // The line reaches the file here, so a full disk shows at this check.
  CloseFile(file);
  if (auto failure = CheckIo(check::kCloseOutput)) return failure;

  return {};
}

}  // namespace

ReportLine FormatReport(const Failure& failure) {
  constexpr char kHex[] = "0123456789ABCDEF";
  ReportLine line{};
  auto put = [&](std::string_view text) {
    for (const char c : text) line.text[line.length++] = c;
  };
  auto hex4 = [&](std::uint16_t v) {
    for (int shift = 12; shift >= 0; shift -= 4)
      line.text[line.length++] = kHex[(v >> shift) & 0xF];
  };
  put("Runtime error ");
  char digits[5];
  std::size_t count = 0;
  for (unsigned v = failure.error; v != 0 || count < 3; v /= 10)
    digits[count++] = static_cast<char>('0' + v % 10);
  while (count > 0) line.text[line.length++] = digits[--count];
  put(" at ");
  hex4(failure.where.segment);
  put(":");
  hex4(failure.where.offset);
  put(".\r\n");
  return line;
}

std::uint8_t RunProgram() {
  platform::InstallHandlers();
  const std::optional<Failure> failure = RunSequence();

  // The one place where the run's outcome becomes an exit status.
  platform::RestoreHandlers();
  if (!failure) return 0;
  const ReportLine report = FormatReport(*failure);
  platform::ConsoleWrite(report.text.data(), report.length);
  return static_cast<std::uint8_t>(failure->error);
}

}  // namespace tavlen
