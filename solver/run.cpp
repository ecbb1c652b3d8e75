// SPDX-License-Identifier: MIT
#include "solver/run.h"

#include "platform/platform.h"
#include "solver/solver.h"
#include "textio/textio.h"

namespace tavlen {

using namespace textio;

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

std::string FormatReport(const Failure& failure) {
  constexpr char kHex[] = "0123456789ABCDEF";
  auto hex4 = [&](std::uint16_t v) {
    std::string s(4, '0');
    for (std::size_t i = 4; i-- > 0; v = static_cast<std::uint16_t>(v >> 4)) s[i] = kHex[v & 0xF];
    return s;
  };
  std::string digits = std::to_string(failure.error);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "Runtime error " + digits + " at " + hex4(failure.where.segment) + ":" +
         hex4(failure.where.offset) + ".\r\n";
}

std::uint8_t RunProgram() {
  platform::InstallHandlers();
  const std::optional<Failure> failure = RunSequence();

  // The one place where the run's outcome becomes an exit status.
  platform::RestoreHandlers();
  if (!failure) return 0;
  const std::string report = FormatReport(*failure);
  platform::ConsoleWrite(report.data(), report.size());
  return static_cast<std::uint8_t>(failure->error);
}

}  // namespace tavlen
