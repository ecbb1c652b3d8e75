// SPDX-License-Identifier: MIT
// A stand-in DOS for the host tests of the DOS platform layer: the layer,
// compiled for this machine, calls it through its seam (syscalls.h), and
// the DOS model of dos_model.h answers, with the files in the current
// folder, so a whole RunProgram() runs in-process. Function 4Ch becomes the
// end of a run. Where DOS would run the program's handlers, the stand-in
// does what their entry code does: notes the fault and answers "fail" for
// int 24h, calls tavlen_control_c for int 23h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/syscalls.h"
#include "tests/dos/dos_model.h"

namespace tavlen::dos_test {

struct Outcome {
  int status = -1;
  End end = End::kNone;  // kExit: ended by function 4Ch from inside the run (Ctrl-C)
  std::string console;   // every byte function 06h wrote
};

class FakeDos : private DosMachine {
 public:
  // What the vectors held before the program ran.
  static constexpr FarPointer kPreviousControlC = DosModel::kDosControlC;
  static constexpr FarPointer kPreviousCriticalError = DosModel::kDosCriticalError;
  // The segment the stand-in says the program runs in (the layer's
  // addresses are host pointers, which the machine entries take as they
  // are), and where it says the program's own handlers are.
  static constexpr std::uint16_t kProgramSegment = 0x0700;
  static constexpr FarPointer kProgramControlC{kProgramSegment, 0x0023};
  static constexpr FarPointer kProgramCriticalError{kProgramSegment, 0x0024};

  // Becomes the DOS the platform layer calls, until it is destroyed.
  FakeDos();
  ~FakeDos() override;
  FakeDos(const FakeDos&) = delete;
  FakeDos& operator=(const FakeDos&) = delete;

  void Inject(const Injection& injection) { model_.Inject(injection); }

  // Runs the program once in the current folder.
  Outcome Run();

  // Every int 21h call, 25h and 35h among them.
  const std::vector<Call>& calls() const { return model_.calls(); }
  FarPointer Vector(std::uint8_t number) const { return model_.Vector(number); }
  void PutVector(std::uint8_t number, FarPointer handler) { model_.PutVector(number, handler); }
  const std::vector<std::string>& misuses() const { return model_.misuses(); }

  // The seam's entries.
  void Int21(platform::Registers& registers);
  FarPointer GetVector(std::uint8_t number);
  void SetVector(std::uint8_t number, FarPointer handler);

 private:
  std::string Name(const DosRegisters& registers) override;
  std::vector<std::uint8_t> Bytes(const DosRegisters& registers, std::size_t count) override;
  void Fill(const DosRegisters& registers, const std::vector<std::uint8_t>& bytes) override;
  std::uint8_t CriticalError(FarPointer handler, std::uint8_t ah, std::uint16_t di) override;
  void ControlC(FarPointer handler, const DosRegisters& registers) override;

  DosModel model_{*this};
  // DS:DX of the call in progress, as the layer passes it: a host pointer.
  const void* address_ = nullptr;
};

}  // namespace tavlen::dos_test
