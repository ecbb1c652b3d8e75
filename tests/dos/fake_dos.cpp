// SPDX-License-Identifier: MIT
#include "tests/dos/fake_dos.h"

#include <cstdlib>
#include <cstring>

#include "solver/run.h"

namespace tavlen::dos_test {
namespace {

// Routes the platform layer's system calls to whichever FakeDos is alive, so that the program runs
// in-process against the DOS model. A call enters through the table of Sys(), finds the instance
// through this pointer, and is repacked as DosRegisters for the model. The model gets the instance
// as its machine, whose overrides reach the caller's memory and stand for the two interrupt
// handlers. A FakeDos must therefore exist before the first call and outlive the run, one at a
// time, since destroying any clears the pointer.
FakeDos* current = nullptr;

FakeDos& Current() {
  if (current == nullptr) std::abort();  // a test ran the layer with no DOS
  return *current;
}

}  // namespace

FakeDos::FakeDos() {
  current = this;
}

FakeDos::~FakeDos() {
  current = nullptr;
}

Outcome FakeDos::Run() {
  Outcome outcome;
  try {
    // A plain return leaves outcome.end at kNone; an Ended exception unwinds the program's frames
    // and supplies both status and end. The console is copied after either path.
    outcome.status = RunProgram();
  } catch (const Ended& ended) {
    outcome.status = ended.status;
    outcome.end = ended.how;
  }
  outcome.console = model_.console();
  return outcome;
}

void FakeDos::Int21(platform::Registers& registers) {
  DosRegisters dos{registers.ax, registers.bx,    registers.cx,
                   registers.dx, kProgramSegment, kProgramSegment};
  // Must be set before the model runs: Name, Bytes and Fill ignore DS:DX and use this host
  // pointer.
  address_ = registers.address;
  const std::uint8_t function = dos.ah();
  // Both vectors must already be the program's at a file call. A mismatch is only recorded, and
  // the call still goes to the model.
  if (IsFileCall(function) && (model_.Vector(kControlCInt) != kProgramControlC ||
                               model_.Vector(kCriticalErrorInt) != kProgramCriticalError))
    model_.Misuse(FunctionName(function) + " with a vector not the program's handler");
  model_.Int21(dos);
  registers.ax = dos.ax;
  registers.bx = dos.bx;
  registers.cx = dos.cx;
  registers.dx = dos.dx;
  registers.carry = dos.carry;
}

FarPointer FakeDos::GetVector(std::uint8_t number) {
  DosRegisters dos;
  // AH holds the function and AL the vector: 35h with 23h makes AX 3523h.
  dos.ax = static_cast<std::uint16_t>(kGetVector << 8 | number);
  model_.Int21(dos);
  return {dos.es, dos.bx};
}

void FakeDos::SetVector(std::uint8_t number, FarPointer handler) {
  DosRegisters dos;
  dos.ax = static_cast<std::uint16_t>(kSetVector << 8 | number);
  dos.ds = handler.segment;
  dos.dx = handler.offset;
  model_.Int21(dos);
}

std::string FakeDos::Name(const DosRegisters& /*registers*/) {
  return static_cast<const char*>(address_);
}

std::vector<std::uint8_t> FakeDos::Bytes(const DosRegisters& /*registers*/, std::size_t count) {
  const auto* from = static_cast<const std::uint8_t*>(address_);
  return {from, from + count};
}

// Empty data is skipped because memcpy must not get a null pointer, even for zero bytes.
void FakeDos::Fill(const DosRegisters& /*registers*/, const std::vector<std::uint8_t>& bytes) {
  // A read fills the caller's buffer, which DS:DX names.
  if (!bytes.empty()) std::memcpy(const_cast<void*>(address_), bytes.data(), bytes.size());
}

std::uint8_t FakeDos::CriticalError(FarPointer handler, std::uint8_t /*ah*/, std::uint16_t di) {
  // What the program's int 24h entry does: note the fault and DI, answer
  // "fail".
  if (handler != kProgramCriticalError) {
    model_.Misuse("int 24h through a vector not the program's handler");
    return kAbort;
  }
  tavlen_critical_raised = 1;
  tavlen_critical_code = di;
  return kFail;
}

void FakeDos::ControlC(FarPointer handler, const DosRegisters& /*registers*/) {
  if (handler != kProgramControlC) {
    model_.Misuse("int 23h through a vector not the program's handler");
    return;
  }
  tavlen_control_c();
}

}  // namespace tavlen::dos_test

namespace tavlen::platform {

SystemCalls& Sys() {
  // The lambdas look up the instance at each call, so this one table serves successive FakeDos
  // objects.
  static SystemCalls table = {
      [](Registers& registers) { dos_test::Current().Int21(registers); },
      [](std::uint8_t number) {
        const dos_test::FarPointer vector = dos_test::Current().GetVector(number);
        return platform::FarPointer{vector.segment, vector.offset};
      },
      [](std::uint8_t number, FarPointer handler) {
        dos_test::Current().SetVector(number, {handler.segment, handler.offset});
      },
      [](std::uint8_t number) {
        // Any number but 23h gets the critical-error entry.
        const dos_test::FarPointer entry = number == dos_test::kControlCInt
                                               ? dos_test::FakeDos::kProgramControlC
                                               : dos_test::FakeDos::kProgramCriticalError;
        return platform::FarPointer{entry.segment, entry.offset};
      },
  };
  return table;
}

}  // namespace tavlen::platform
