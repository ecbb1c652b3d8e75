// SPDX-License-Identifier: MIT
// A stand-in DOS for the host tests: it serves the int 21h calls of the DOS
// platform layer from real files in the current folder, keeps the interrupt
// vectors, collects what function 06h writes and turns function 4Ch into
// the end of a run, so a whole RunProgram() runs in-process. Any call can
// be made to fail with a DOS code, with a critical error (DOS calls the
// int 24h handler, as it does for a device fault), fall short (a write), or
// meet Ctrl-C (DOS calls the int 23h handler).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/syscalls.h"

namespace tavlen::dos_test {

using platform::Function;
const char* FunctionName(Function function);

enum class FaultKind : std::uint8_t {
  kDosError,    // carry set, AX = code
  kCritical,    // int 24h with code in DI's low byte, then the call fails
  kShortWrite,  // a write moves only half of what it was asked
  kControlC,    // int 23h, before the call does anything
};

struct Injection {
  Function function;
  int occurrence;  // 1 for the first call of that function
  FaultKind kind;
  std::uint16_t code = 0;
};

// One int 21h call as the layer made it.
struct Call {
  Function function;
  std::uint8_t al;
  std::uint16_t bx;
  std::uint16_t cx;
  std::uint8_t dl;
};

struct Outcome {
  int status = -1;
  bool terminated = false;  // ended by function 4Ch from inside the run (Ctrl-C)
  std::string console;      // every byte function 06h wrote
};

class FakeDos {
 public:
  // What the vectors held before the program ran.
  static constexpr platform::FarPointer kPreviousControlC{0xF000, 0x1234};
  static constexpr platform::FarPointer kPreviousCriticalError{0xF000, 0x5678};
  // Where the stand-in says the program's own handlers are.
  static constexpr platform::FarPointer kProgramControlC{0x0700, 0x0023};
  static constexpr platform::FarPointer kProgramCriticalError{0x0700, 0x0024};

  // Becomes the DOS the platform layer calls, until it is destroyed.
  FakeDos();
  ~FakeDos();
  FakeDos(const FakeDos&) = delete;
  FakeDos& operator=(const FakeDos&) = delete;

  void Inject(const Injection& injection) { injections_.push_back(injection); }

  // Runs the program once in the current folder.
  Outcome Run();

  const std::vector<Call>& calls() const { return calls_; }
  platform::FarPointer Vector(std::uint8_t number) const;
  // Calls DOS itself would never answer, or would answer with harm: a write
  // of 0 bytes (it cuts the file), DL = FFh to function 06h (a read), an
  // unknown function, a critical error or Ctrl-C with no handler of the
  // program's in the vector. Empty when there were none.
  const std::vector<std::string>& misuses() const { return misuses_; }

  // The table entries.
  void Int21(platform::Registers& registers);
  platform::FarPointer GetVector(std::uint8_t number) const { return Vector(number); }
  void SetVector(std::uint8_t number, platform::FarPointer handler);

 private:
  struct OpenFile {
    std::uint16_t handle;
    std::FILE* file;
    bool writing;
  };
  void Serve(Function function, platform::Registers& registers);
  void Fail(platform::Registers& registers, std::uint16_t code);
  OpenFile* Find(std::uint16_t handle);

  std::vector<Injection> injections_;
  std::vector<Call> calls_;
  std::vector<std::string> misuses_;
  std::vector<OpenFile> files_;
  std::string console_;
  platform::FarPointer control_c_ = kPreviousControlC;
  platform::FarPointer critical_error_ = kPreviousCriticalError;
};

}  // namespace tavlen::dos_test
