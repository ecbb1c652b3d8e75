// SPDX-License-Identifier: MIT
#include "tests/dos/fake_dos.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "solver/run.h"

namespace tavlen::dos_test {
namespace {

namespace fs = std::filesystem;
using platform::FarPointer;
using platform::Registers;

// DOS's codes the stand-in answers with itself.
constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kPathNotFound = 3;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kInvalidHandle = 6;
constexpr std::uint16_t kInvalidFunction = 1;
// What a call that met a critical error answered with "fail" gives in AX.
constexpr std::uint16_t kFailedThroughInt24 = 83;
// DOS hands the first file handle after the five standard ones.
constexpr std::uint16_t kFirstHandle = 5;

// Function 4Ch, on its way out of the run to Run().
struct Ended {
  int status;
};

FakeDos* current = nullptr;

FakeDos& Current() {
  if (current == nullptr) std::abort();  // a test ran the layer with no DOS
  return *current;
}

const char* Name(const Registers& registers) {
  return static_cast<const char*>(registers.address);
}

// The code DOS gives for a name it cannot open or create: a folder is
// refused, a name in a missing folder is a missing path.
std::uint16_t MissingOrRefused(const fs::path& name) {
  std::error_code error;
  if (fs::is_directory(name, error)) return kAccessDenied;
  const fs::path folder = name.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error)) return kPathNotFound;
  return fs::exists(name, error) ? kAccessDenied : kFileNotFound;
}

}  // namespace

const char* FunctionName(Function function) {
  switch (function) {
    case Function::kConsoleIo:
      return "06h console output";
    case Function::kCreate:
      return "3Ch create";
    case Function::kOpen:
      return "3Dh open";
    case Function::kClose:
      return "3Eh close";
    case Function::kRead:
      return "3Fh read";
    case Function::kWrite:
      return "40h write";
    case Function::kTerminate:
      return "4Ch terminate";
  }
  return "unknown";
}

FakeDos::FakeDos() {
  current = this;
}

FakeDos::~FakeDos() {
  // The program leaves a file open when it stops on a failure; DOS would
  // close it at the process end.
  for (const OpenFile& open : files_) (void)std::fclose(open.file);
  current = nullptr;
}

Outcome FakeDos::Run() {
  Outcome outcome;
  try {
    outcome.status = RunProgram();
  } catch (const Ended& ended) {
    outcome.status = ended.status;
    outcome.terminated = true;
  }
  outcome.console = console_;
  return outcome;
}

FarPointer FakeDos::Vector(std::uint8_t number) const {
  if (number == platform::kControlCVector) return control_c_;
  if (number == platform::kCriticalErrorVector) return critical_error_;
  return {};
}

void FakeDos::SetVector(std::uint8_t number, FarPointer handler) {
  if (number == platform::kControlCVector)
    control_c_ = handler;
  else if (number == platform::kCriticalErrorVector)
    critical_error_ = handler;
  else
    misuses_.push_back("25h on vector " + std::to_string(number));
}

void FakeDos::Int21(Registers& registers) {
  const auto function = static_cast<Function>(registers.ax >> 8);
  calls_.push_back({function, static_cast<std::uint8_t>(registers.ax & 0xFF), registers.bx,
                    registers.cx, static_cast<std::uint8_t>(registers.dx & 0xFF)});
  registers.carry = false;

  const bool file_call = function != Function::kConsoleIo && function != Function::kTerminate;
  if (file_call && (control_c_ != kProgramControlC || critical_error_ != kProgramCriticalError))
    misuses_.push_back(std::string(FunctionName(function)) + " without the program's handlers");
  if (function == Function::kConsoleIo &&
      (control_c_ != kPreviousControlC || critical_error_ != kPreviousCriticalError))
    misuses_.emplace_back("the report before the handlers were put back");

  int seen = 0;
  for (const Call& call : calls_) seen += call.function == function ? 1 : 0;
  for (const Injection& injection : injections_) {
    if (injection.function != function || injection.occurrence != seen) continue;
    switch (injection.kind) {
      case FaultKind::kDosError:
        Fail(registers, injection.code);
        return;
      case FaultKind::kCritical:
        // DOS calls int 24h with the fault code in DI's low byte and junk in
        // the high one; the handler answers "fail" and the call fails.
        if (critical_error_ == kProgramCriticalError) {
          tavlen_critical_raised = 1;
          tavlen_critical_code = static_cast<std::uint16_t>(0xA500 | injection.code);
        } else {
          misuses_.emplace_back("a critical error with no handler of the program's");
        }
        Fail(registers, kFailedThroughInt24);
        return;
      case FaultKind::kControlC:
        // With BREAK ON, DOS looks for Ctrl-C as a call begins and calls
        // int 23h before doing anything of the call.
        if (control_c_ == kProgramControlC) tavlen_control_c();
        misuses_.emplace_back("Ctrl-C with no handler of the program's");
        break;
      case FaultKind::kShortWrite:
        if (function == Function::kWrite)
          registers.cx = static_cast<std::uint16_t>(registers.cx / 2);
        break;
    }
  }
  Serve(function, registers);
}

void FakeDos::Fail(Registers& registers, std::uint16_t code) {
  registers.carry = true;
  registers.ax = code;
}

FakeDos::OpenFile* FakeDos::Find(std::uint16_t handle) {
  for (OpenFile& open : files_)
    if (open.handle == handle) return &open;
  return nullptr;
}

void FakeDos::Serve(Function function, Registers& registers) {
  switch (function) {
    case Function::kOpen:
    case Function::kCreate: {
      const bool create = function == Function::kCreate;
      const fs::path name = Name(registers);
      std::error_code error;
      if (fs::is_directory(name, error) || (!create && !fs::exists(name, error)))
        return Fail(registers, MissingOrRefused(name));
      std::FILE* file = std::fopen(Name(registers), create ? "wb" : "rb");
      if (file == nullptr) return Fail(registers, MissingOrRefused(name));
      std::uint16_t handle = kFirstHandle;
      while (Find(handle) != nullptr) ++handle;
      files_.push_back({handle, file, create});
      registers.ax = handle;
      return;
    }
    case Function::kRead: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      if (open->writing) return Fail(registers, kAccessDenied);
      // A read fills the caller's buffer, which DS:DX names.
      void* buffer = const_cast<void*>(registers.address);
      registers.ax = static_cast<std::uint16_t>(std::fread(buffer, 1, registers.cx, open->file));
      return;
    }
    case Function::kWrite: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      if (!open->writing) return Fail(registers, kAccessDenied);
      if (registers.cx == 0) misuses_.emplace_back("40h with CX = 0, which cuts the file");
      registers.ax =
          static_cast<std::uint16_t>(std::fwrite(registers.address, 1, registers.cx, open->file));
      // What DOS has written is on the disk for anyone to read, as it is
      // when the process ends with the handle still open.
      if (std::fflush(open->file) != 0) misuses_.emplace_back("the host could not write");
      return;
    }
    case Function::kClose: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      (void)std::fclose(open->file);
      files_.erase(files_.begin() + (open - files_.data()));
      return;
    }
    case Function::kConsoleIo:
      if ((registers.dx & 0xFF) == 0xFF)
        misuses_.emplace_back("06h with DL = FFh, which reads the keyboard");
      else
        console_ += static_cast<char>(registers.dx & 0xFF);
      return;
    case Function::kTerminate:
      throw Ended{registers.ax & 0xFF};
  }
  misuses_.push_back("unknown function " + std::to_string(registers.ax >> 8));
  Fail(registers, kInvalidFunction);
}

}  // namespace tavlen::dos_test

namespace tavlen::platform {

SystemCalls& Sys() {
  static SystemCalls table = {
      [](Registers& registers) { dos_test::Current().Int21(registers); },
      [](std::uint8_t number) { return dos_test::Current().GetVector(number); },
      [](std::uint8_t number, FarPointer handler) {
        dos_test::Current().SetVector(number, handler);
      },
      [](std::uint8_t number) {
        return number == kControlCVector ? dos_test::FakeDos::kProgramControlC
                                         : dos_test::FakeDos::kProgramCriticalError;
      },
  };
  return table;
}

}  // namespace tavlen::platform
