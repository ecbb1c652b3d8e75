// SPDX-License-Identifier: MIT
#include "tests/dos/dos_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tavlen::dos_test {
namespace {

namespace fs = std::filesystem;

// DOS hands the first file handle after the five standard ones.
constexpr std::uint16_t kFirstHandle = 5;
// Function 06h with DL = FFh reads the keyboard instead of writing.
constexpr std::uint8_t kConsoleRead = 0xFF;
// What int 24h finds in AH besides "fail allowed": retry and ignore
// allowed (bits 4 and 5), a disk error (bit 7 clear) in the data area
// (bits 1 and 2 = 3).
constexpr std::uint8_t kRetryAndIgnoreAllowed = 0x30;
constexpr std::uint8_t kDataArea = 0x06;
// DI's high byte holds nothing DOS promises: junk, which a handler must
// not take for part of the code.
constexpr std::uint16_t kDiJunk = 0xA500;
// What function 30h gives besides the version: BH = the OEM's number, BL:CX
// = a 24-bit user serial number; here neither is 0.
constexpr std::uint16_t kOemAndSerialHigh = 0xFF12;
constexpr std::uint16_t kSerialLow = 0x3456;

std::string Hex(unsigned value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text += kDigits[(value >> 4) & 0xF];
  text += kDigits[value & 0xF];
  return text + "h";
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

void Fail(DosRegisters& registers, std::uint16_t code) {
  registers.carry = true;
  registers.ax = code;
}

}  // namespace

bool IsFileCall(std::uint8_t function) {
  return function == kCreate || function == kOpen || function == kClose || function == kRead ||
         function == kWrite;
}

std::string FunctionName(std::uint8_t function) {
  switch (function) {
    case kConsoleIo:
      return "06h console output";
    case kSetVector:
      return "25h set vector";
    case kGetVersion:
      return "30h get version";
    case kGetVector:
      return "35h get vector";
    case kCreate:
      return "3Ch create";
    case kOpen:
      return "3Dh open";
    case kClose:
      return "3Eh close";
    case kRead:
      return "3Fh read";
    case kWrite:
      return "40h write";
    case kTerminate:
      return "4Ch terminate";
    default:
      return "function " + Hex(function);
  }
}

DosModel::~DosModel() {
  // The program leaves a file open when it stops on a failure; DOS closes
  // it at the process end.
  for (const OpenFile& open : files_) (void)std::fclose(open.file);
}

FarPointer DosModel::Vector(std::uint8_t number) const {
  if (number == kControlCInt) return control_c_;
  if (number == kCriticalErrorInt) return critical_error_;
  return {};
}

void DosModel::PutVector(std::uint8_t number, FarPointer handler) {
  if (number == kControlCInt) control_c_ = handler;
  if (number == kCriticalErrorInt) critical_error_ = handler;
}

bool DosModel::HandlersAreTheProgramsOwn() const {
  return control_c_ != kDosControlC && critical_error_ != kDosCriticalError;
}

const Injection* DosModel::Injected(std::uint8_t function, bool after) const {
  int seen = 0;
  for (const Call& call : calls_) seen += call.function == function ? 1 : 0;
  for (const Injection& injection : injections_) {
    if (injection.function != function || injection.occurrence != seen) continue;
    if ((injection.kind == FaultKind::kControlCAfter) == after) return &injection;
  }
  return nullptr;
}

std::optional<CallFault> DosModel::FaultAtBegin(std::size_t index) {
  if (const Injection* injection = Injected(calls_[index].function, false))
    return CallFault{injection->kind, injection->code};
  if (watcher_ != nullptr) return watcher_->Begin(index, calls_[index]);
  return std::nullopt;
}

void DosModel::Int21(DosRegisters& registers) {
  const std::uint8_t function = registers.ah();
  const std::size_t index = calls_.size();
  calls_.push_back({function, registers.al(), registers.bx, registers.cx,
                    static_cast<std::uint8_t>(registers.dx & 0xFF),
                    function == kOpen || function == kCreate ? machine_.Name(registers) : ""});
  registers.carry = false;

  if (IsFileCall(function) && !HandlersAreTheProgramsOwn())
    misuses_.push_back(FunctionName(function) + " without the program's handlers");
  if (function == kConsoleIo &&
      (control_c_ != kDosControlC || critical_error_ != kDosCriticalError))
    misuses_.emplace_back("the report before the handlers were put back");

  // The name is copied out before a handler of the program's may add calls.
  const std::string name = calls_[index].name;
  const std::optional<CallFault> fault = FaultAtBegin(index);
  const auto come_back = [&] {
    if (watcher_ != nullptr) watcher_->End(index, registers);
  };
  if (fault) {
    switch (fault->kind) {
      case FaultKind::kDosError:
        Fail(registers, fault->code);
        return come_back();
      case FaultKind::kCritical:
      case FaultKind::kCriticalNoFail:
        if (RaiseCritical(function, fault->kind, fault->code)) {
          Fail(registers, kFailedThroughInt24);
          return come_back();
        }
        break;
      case FaultKind::kControlC:
        // With BREAK ON, DOS looks for Ctrl-C as a call begins.
        RaiseControlC(registers);
        break;
      case FaultKind::kShortWrite:
        if (function == kWrite) registers.cx = static_cast<std::uint16_t>((registers.cx + 1) / 2);
        break;
      case FaultKind::kControlCAfter:
      case FaultKind::kLongRead:  // once the read has moved its bytes
        break;
    }
  }
  Serve(registers, name);
  if (fault && fault->kind == FaultKind::kLongRead && function == kRead && !registers.carry)
    registers.ax = fault->code;
  come_back();
  if (Injected(function, true) != nullptr) RaiseControlC(registers);
}

void DosModel::Int20() {
  control_c_at_end_ = control_c_;
  critical_error_at_end_ = critical_error_;
  throw Ended{End::kInt20, -1};
}

void DosModel::RaiseControlC(const DosRegisters& registers) {
  // DOS's own handler ends the program.
  if (control_c_ == kDosControlC) throw Ended{End::kControlCAbort, -1};
  machine_.ControlC(control_c_, registers);
  // A handler that returns with IRET has DOS go on with the call.
  misuses_.emplace_back("the int 23h handler came back");
}

bool DosModel::RaiseCritical(std::uint8_t function, FaultKind kind, std::uint16_t code) {
  if (critical_error_ == kDosCriticalError) {
    // DOS's own handler asks the user; the run is over for a test.
    misuses_.emplace_back("a critical error with DOS's own handler in place");
    throw Ended{End::kCriticalErrorAbort, -1};
  }
  const bool fail_allowed = kind == FaultKind::kCritical;
  const auto ah =
      static_cast<std::uint8_t>((fail_allowed ? kFailAllowed : 0) | kRetryAndIgnoreAllowed |
                                kDataArea | (function == kWrite ? kWriting : 0));
  const std::uint8_t al = machine_.CriticalError(
      critical_error_, ah, static_cast<std::uint16_t>(kDiJunk | (code & 0xFF)));
  answers_.push_back(al);
  switch (al) {
    case kFail:
      // Where "fail" is not allowed, DOS takes it for "abort".
      if (fail_allowed) return true;
      throw Ended{End::kCriticalErrorAbort, -1};
    case kAbort:
      throw Ended{End::kCriticalErrorAbort, -1};
    case kRetry:   // the device works the second time
    case kIgnore:  // DOS goes on as if it had worked
      return false;
    default:
      misuses_.push_back("int 24h answered AL = " + Hex(al));
      throw Ended{End::kCriticalErrorAbort, -1};
  }
}

DosModel::OpenFile* DosModel::Find(std::uint16_t handle) {
  for (OpenFile& open : files_)
    if (open.handle == handle) return &open;
  return nullptr;
}

void DosModel::Serve(DosRegisters& registers, const std::string& name) {
  const std::uint8_t function = registers.ah();
  if (version_.major < 2 && function > kLastDos1Function) {
    const std::string lacking = FunctionName(function) + ", which DOS 1 lacks";
    if (function != kGetVersion &&
        std::find(misuses_.begin(), misuses_.end(), lacking) == misuses_.end())
      misuses_.push_back(lacking);
    return;
  }
  switch (function) {
    case kOpen:
    case kCreate: {
      const bool create = function == kCreate;
      std::error_code error;
      if (fs::is_directory(name, error) || (!create && !fs::exists(name, error)))
        return Fail(registers, MissingOrRefused(name));
      std::FILE* file = std::fopen(name.c_str(), create ? "wb" : "rb");
      if (file == nullptr) return Fail(registers, MissingOrRefused(name));
      std::uint16_t handle = kFirstHandle;
      while (Find(handle) != nullptr) ++handle;
      files_.push_back({handle, file, create});
      registers.ax = handle;
      return;
    }
    case kRead: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      if (open->writing) return Fail(registers, kAccessDenied);
      std::vector<std::uint8_t> bytes(registers.cx);
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), open->file));
      machine_.Fill(registers, bytes);
      registers.ax = static_cast<std::uint16_t>(bytes.size());
      return;
    }
    case kWrite: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      if (!open->writing) return Fail(registers, kAccessDenied);
      if (registers.cx == 0) misuses_.emplace_back("40h with CX = 0, which cuts the file");
      const std::vector<std::uint8_t> bytes = machine_.Bytes(registers, registers.cx);
      registers.ax =
          static_cast<std::uint16_t>(std::fwrite(bytes.data(), 1, bytes.size(), open->file));
      // What DOS has written is on the disk for anyone to read, as it is
      // when the process ends with the handle still open.
      if (std::fflush(open->file) != 0) misuses_.emplace_back("the host could not write");
      return;
    }
    case kClose: {
      OpenFile* open = Find(registers.bx);
      if (open == nullptr) return Fail(registers, kInvalidHandle);
      (void)std::fclose(open->file);
      files_.erase(files_.begin() + (open - files_.data()));
      return;
    }
    case kConsoleIo:
      if ((registers.dx & 0xFF) == kConsoleRead)
        misuses_.emplace_back("06h with DL = FFh, which reads the keyboard");
      else
        console_ += static_cast<char>(registers.dx & 0xFF);
      return;
    case kSetVector:
      if (registers.al() != kControlCInt && registers.al() != kCriticalErrorInt)
        misuses_.push_back("25h on vector " + Hex(registers.al()));
      PutVector(registers.al(), {registers.ds, registers.dx});
      return;
    case kGetVersion:
      registers.ax = static_cast<std::uint16_t>(version_.minor << 8 | version_.major);
      registers.bx = kOemAndSerialHigh;
      registers.cx = kSerialLow;
      return;
    case kGetVector:
      if (registers.al() != kControlCInt && registers.al() != kCriticalErrorInt)
        misuses_.push_back("35h on vector " + Hex(registers.al()));
      registers.es = Vector(registers.al()).segment;
      registers.bx = Vector(registers.al()).offset;
      return;
    case kTerminate:
      control_c_at_end_ = control_c_;
      critical_error_at_end_ = critical_error_;
      throw Ended{End::kExit, registers.al()};
    default:
      misuses_.push_back(FunctionName(function) + ", which the program has no business calling");
      return Fail(registers, kInvalidFunction);
  }
}

}  // namespace tavlen::dos_test
