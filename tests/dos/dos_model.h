// SPDX-License-Identifier: MIT
// A model of DOS's int 21h for the tests, written from DOS's own
// documentation of its interface: the function numbers, what AL, BX, CX and
// DS:DX carry, the error codes, and how DOS raises int 24h (a critical
// error) and int 23h (Ctrl-C) through the program's vectors. It shares
// nothing with the program's DOS layer, so a wrong function number or
// convention there shows as a disagreement with this model.
//
// The machine it serves (DosMachine) is the emulated PC that runs
// tavlen.com itself (emulator.h), which a test may watch call by call
// (CallWatcher), as the fault sweep does. The files are real files in the
// current folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavlen::dos_test {

// The int 21h functions, as AH takes them.
inline constexpr std::uint8_t kConsoleIo = 0x06;   // DL = byte to write; DL = FFh reads
inline constexpr std::uint8_t kSetVector = 0x25;   // AL = vector, DS:DX = handler
inline constexpr std::uint8_t kGetVersion = 0x30;  // AL = 0; answers AL = major, AH = minor
inline constexpr std::uint8_t kGetVector = 0x35;   // AL = vector; answers in ES:BX
inline constexpr std::uint8_t kCreate = 0x3C;      // CX = attributes, DS:DX = name
inline constexpr std::uint8_t kOpen = 0x3D;        // AL = access and sharing, DS:DX = name
inline constexpr std::uint8_t kClose = 0x3E;       // BX = handle
inline constexpr std::uint8_t kRead = 0x3F;        // BX = handle, CX = count, DS:DX = buffer
inline constexpr std::uint8_t kWrite = 0x40;       // BX = handle, CX = count, DS:DX = buffer
inline constexpr std::uint8_t kTerminate = 0x4C;   // AL = status
// DOS 1 has the functions up to 2Eh: it comes back from any later one with
// the registers as they were, AL too, which is how function 30h tells a
// program called with AL = 0 that it runs on DOS 1.
inline constexpr std::uint8_t kLastDos1Function = 0x2E;

// The version function 30h gives; DOS 1, which lacks it, is major 1.
struct DosVersion {
  std::uint8_t major = 5;
  std::uint8_t minor = 0;
};

// The vectors DOS raises: Ctrl-C, and a critical error.
inline constexpr std::uint8_t kControlCInt = 0x23;
inline constexpr std::uint8_t kCriticalErrorInt = 0x24;

// DOS's error codes the model answers with itself (carry set, AX = code).
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
// What a call gives when its critical error was answered with "fail".
inline constexpr std::uint16_t kFailedThroughInt24 = 83;

// What int 24h finds in AH: bit 3 set when the handler may answer "fail";
// bit 0 set for a write. And the answers it gives in AL.
inline constexpr std::uint8_t kFailAllowed = 0x08;
inline constexpr std::uint8_t kWriting = 0x01;
inline constexpr std::uint8_t kIgnore = 0;
inline constexpr std::uint8_t kRetry = 1;
inline constexpr std::uint8_t kAbort = 2;
inline constexpr std::uint8_t kFail = 3;

// The name of a function, for messages.
std::string FunctionName(std::uint8_t function);

// Whether a function works on a file: those DOS may meet a device fault in.
bool IsFileCall(std::uint8_t function);

struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const FarPointer&) const = default;
};

// The registers an int 21h call takes and gives, as far as DOS looks at
// them.
struct DosRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
  bool carry = false;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
};

// What differs between the machines the model serves: how DS:DX reaches
// memory, and how DOS runs the program's handlers.
class DosMachine {
 public:
  DosMachine() = default;
  DosMachine(const DosMachine&) = delete;
  DosMachine& operator=(const DosMachine&) = delete;
  virtual ~DosMachine() = default;

  // The ASCIIZ name at DS:DX.
  virtual std::string Name(const DosRegisters& registers) = 0;
  // count bytes at DS:DX, for a write.
  virtual std::vector<std::uint8_t> Bytes(const DosRegisters& registers, std::size_t count) = 0;
  // Fills DS:DX, for a read.
  virtual void Fill(const DosRegisters& registers, const std::vector<std::uint8_t>& bytes) = 0;
  // DOS calls the handler in vector 24h, on DOS's own stack with DOS's DS,
  // AH = flags, DI's low byte = the fault code, and reads AL back.
  virtual std::uint8_t CriticalError(FarPointer handler, std::uint8_t ah, std::uint16_t di) = 0;
  // DOS calls the handler in vector 23h from inside the call, with the
  // call's registers. Comes back only if the handler does.
  virtual void ControlC(FarPointer handler, const DosRegisters& registers) = 0;
};

enum class FaultKind : std::uint8_t {
  kDosError,        // carry set, AX = code
  kCritical,        // int 24h with code in DI's low byte; "fail" allowed
  kCriticalNoFail,  // int 24h as above, but DOS does not allow "fail"
  kShortWrite,      // a write moves only the first half, rounded up, of what it was asked
  kControlC,        // int 23h as the call begins, before it does anything
  kControlCAfter,   // int 23h once the call has done its work
  kLongRead,        // a read moves what it would, but says it moved `code` bytes
};

struct Injection {
  std::uint8_t function;
  int occurrence;  // 1 for the first call of that function
  FaultKind kind;
  std::uint16_t code = 0;
};

// One int 21h call as the program made it; for an open or a create, the
// name at DS:DX.
struct Call {
  std::uint8_t function;
  std::uint8_t al;
  std::uint16_t bx;
  std::uint16_t cx;
  std::uint8_t dl;
  std::string name;
};

// What one call meets, as a watcher decides it.
struct CallFault {
  FaultKind kind;
  std::uint16_t code = 0;
};

// A test's say over every call of a run, call by call: asked as each call
// begins, once the model has recorded it, for the fault it meets (on top
// of any Injection); told how each call it let begin came back. A call
// that ends the run (function 4Ch, or an abort by DOS) does not come back,
// and one interrupted by Ctrl-C does not either.
class CallWatcher {
 public:
  CallWatcher() = default;
  CallWatcher(const CallWatcher&) = delete;
  CallWatcher& operator=(const CallWatcher&) = delete;
  virtual ~CallWatcher() = default;

  // index counts the run's calls from 0.
  virtual std::optional<CallFault> Begin(std::size_t index, const Call& call) = 0;
  virtual void End(std::size_t index, const DosRegisters& registers) = 0;
};

// How a run ended.
enum class End : std::uint8_t {
  kNone,                // the run did not end: the PC stopped it
  kExit,                // the program called function 4Ch
  kCriticalErrorAbort,  // DOS ended it: "abort", or "fail" where not allowed
  kControlCAbort,       // DOS ended it: Ctrl-C with DOS's own int 23h in place
  kInt20,               // the program ended itself through int 20h, which has no status
};

// Thrown by the model when the program's run ends, caught by the machine's
// run.
struct Ended {
  End how;
  int status;  // function 4Ch's AL; -1 when DOS ends it or for int 20h
};

class DosModel {
 public:
  // What the vectors hold before the program runs: DOS's own handlers.
  static constexpr FarPointer kDosControlC{0xF000, 0x1234};
  static constexpr FarPointer kDosCriticalError{0xF000, 0x5678};

  explicit DosModel(DosMachine& machine, DosVersion version = {})
      : machine_(machine), version_(version) {}
  ~DosModel();
  DosModel(const DosModel&) = delete;
  DosModel& operator=(const DosModel&) = delete;

  void Inject(const Injection& injection) { injections_.push_back(injection); }
  // The watcher every call is put to, from now on; none for nullptr.
  void Watch(CallWatcher* watcher) { watcher_ = watcher; }

  // One int 21h call. Throws Ended when the call ends the run.
  void Int21(DosRegisters& registers);
  // Int 20h, which ends the run as function 4Ch does, with no status; the
  // machine checks that CS holds the PSP's segment, as int 20h needs.
  [[noreturn]] void Int20();

  FarPointer Vector(std::uint8_t number) const;
  // Puts a vector as a test sets the scene, with no call of the program's.
  void PutVector(std::uint8_t number, FarPointer handler);
  // Where the vectors were when the run ended through function 4Ch or int
  // 20h.
  FarPointer ControlCAtEnd() const { return control_c_at_end_; }
  FarPointer CriticalErrorAtEnd() const { return critical_error_at_end_; }

  const std::vector<Call>& calls() const { return calls_; }
  // Every byte function 06h wrote.
  const std::string& console() const { return console_; }
  // What the program's int 24h handler answered, in order.
  const std::vector<std::uint8_t>& answers() const { return answers_; }
  // Calls DOS would refuse, or answer with harm, and handlers that broke
  // DOS's rules: a write of 0 bytes (it cuts the file), DL = FFh to
  // function 06h (a read), a function the program has no business calling,
  // one DOS 1 lacks (30h aside, which tells DOS 1), a file call without the
  // program's handlers in place, the report before the old ones are back, a
  // handler of the program's that came back where it must not. Empty when
  // there were none.
  const std::vector<std::string>& misuses() const { return misuses_; }
  void Misuse(std::string what) { misuses_.push_back(std::move(what)); }

 private:
  struct OpenFile {
    std::uint16_t handle;
    std::FILE* file;
    bool writing;
  };
  // Looks for an injection for the call just recorded.
  const Injection* Injected(std::uint8_t function, bool after) const;
  // What the call just recorded meets as it begins: an injection, or what
  // the watcher says.
  std::optional<CallFault> FaultAtBegin(std::size_t index);
  void RaiseControlC(const DosRegisters& registers);
  // True when the call is to fail with 83 once the handler said "fail".
  bool RaiseCritical(std::uint8_t function, FaultKind kind, std::uint16_t code);
  void Serve(DosRegisters& registers, const std::string& name);
  OpenFile* Find(std::uint16_t handle);
  bool HandlersAreTheProgramsOwn() const;

  DosMachine& machine_;
  DosVersion version_;
  CallWatcher* watcher_ = nullptr;
  std::vector<Injection> injections_;
  std::vector<Call> calls_;
  std::vector<std::string> misuses_;
  std::vector<std::uint8_t> answers_;
  std::vector<OpenFile> files_;
  std::string console_;
  FarPointer control_c_ = kDosControlC;
  FarPointer critical_error_ = kDosCriticalError;
  FarPointer control_c_at_end_;
  FarPointer critical_error_at_end_;
};

}  // namespace tavlen::dos_test
