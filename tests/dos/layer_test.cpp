// SPDX-License-Identifier: MIT
// The DOS layer's C++ compiled for this machine, so that the sanitizers of
// a host build (the asan preset) and another compiler and library (the
// clang preset) see it: a fault with nothing to show on DOS, an index past
// an array or a signed overflow, shows here. The program runs in-process
// on the DOS model through the layer's seam, down every path of the layer
// once: a clean run, each file function failing with a DOS code and with a
// device fault, Ctrl-C; and the two guards that no run of the program
// reaches. What the runs give is tavlen.com's to show, on the emulated PC
// and in the fault sweep; here each run only has to take its path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/syscalls.h"
#include "platform/platform.h"
#include "solver/run.h"
#include "tests/dos/dos_model.h"
#include "tests/expected.h"
#include "tests/scratch.h"

namespace tavlen::dos_test {
namespace {

// Where the layer is told the program's handlers are, in a segment the
// host's pointers need no part of.
constexpr FarPointer kProgramControlC{0x0700, 0x0023};
constexpr FarPointer kProgramCriticalError{0x0700, 0x0024};

// The model behind the layer's seam: DS:DX is the host pointer the layer
// passes; DOS's int 24h and int 23h run what the program's entry code does.
class HostDos final : public DosMachine {
 public:
  HostDos() { current = this; }
  ~HostDos() override { current = nullptr; }
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  static HostDos& Current() {
    if (current == nullptr) std::abort();  // the layer ran with no DOS
    return *current;
  }

  DosModel model{*this};
  const void* address = nullptr;

 private:
  std::string Name(const DosRegisters& /*registers*/) override {
    return static_cast<const char*>(address);
  }
  std::vector<std::uint8_t> Bytes(const DosRegisters& /*registers*/, std::size_t count) override {
    const auto* from = static_cast<const std::uint8_t*>(address);
    return {from, from + count};
  }
  void Fill(const DosRegisters& /*registers*/, const std::vector<std::uint8_t>& bytes) override {
    if (!bytes.empty()) std::memcpy(const_cast<void*>(address), bytes.data(), bytes.size());
  }
  // The int 24h entry notes the fault and the whole of DI, and answers
  // "fail".
  std::uint8_t CriticalError(FarPointer handler, std::uint8_t /*ah*/, std::uint16_t di) override {
    EXPECT_EQ(handler, kProgramCriticalError);
    tavlen_critical_raised = 1;
    tavlen_critical_code = di;
    return kFail;
  }
  void ControlC(FarPointer handler, const DosRegisters& /*registers*/) override {
    EXPECT_EQ(handler, kProgramControlC);
    tavlen_control_c();
  }

  static HostDos* current;
};

HostDos* HostDos::current = nullptr;

struct Case {
  const char* what;
  std::vector<Injection> injections;
  int status;
};

TEST(DosLayer, EveryPathOnTheHost) {
  // clang-format off
  const std::vector<Case> cases = {
      {"clean",                     {},                                     0},
      {"open fails",                {{kOpen, 1, FaultKind::kDosError, 2}},  2},
      {"read fails",                {{kRead, 1, FaultKind::kDosError, 5}},  5},
      {"input's close fails",       {{kClose, 1, FaultKind::kDosError, 6}}, 6},
      {"create fails",              {{kCreate, 1, FaultKind::kDosError, 3}}, 3},
      {"write fails",               {{kWrite, 1, FaultKind::kDosError, 5}}, 5},
      {"output's close fails",      {{kClose, 2, FaultKind::kDosError, 6}}, 6},
      {"drive not ready on open",   {{kOpen, 1, FaultKind::kCritical, 2}},  152},
      {"read fault",                {{kRead, 1, FaultKind::kCritical, 11}}, 161},
      {"general failure on close",  {{kClose, 1, FaultKind::kCritical, 12}}, 162},
      {"write-protected on create", {{kCreate, 1, FaultKind::kCritical, 0}}, 150},
      {"write fault",               {{kWrite, 1, FaultKind::kCritical, 10}}, 160},
      {"short write",               {{kWrite, 1, FaultKind::kShortWrite}},  101},
      {"read says it moved more",   {{kRead, 1, FaultKind::kLongRead, 129}}, 162},
      {"Ctrl-C at a read",          {{kRead, 1, FaultKind::kControlC}},     255},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::ScratchFolder folder;
    tests::WriteFile(tests::kInputFile, "25\r\n");
    tests::WriteFile(tests::kOutputFile, tests::kSentinel);
    HostDos dos;
    for (const Injection& injection : c.injections) dos.model.Inject(injection);
    int status = -1;
    try {
      status = RunProgram();
    } catch (const Ended& ended) {
      EXPECT_EQ(ended.how, End::kExit);
      status = ended.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(dos.model.Vector(kControlCInt), DosModel::kDosControlC);
    EXPECT_EQ(dos.model.Vector(kCriticalErrorInt), DosModel::kDosCriticalError);
    for (const std::string& misuse : dos.model.misuses()) ADD_FAILURE() << misuse;
  }
}

// Function 06h with DL = FFh reads the keyboard: such a byte is left out of
// what is written rather than read. No report holds one.
TEST(DosLayer, ConsoleLeavesOutTheByteThatWouldReadTheKeyboard) {
  HostDos dos;
  constexpr char kText[] =
      "a\xFF"
      "b";
  platform::ConsoleWrite(kText, sizeof kText - 1);
  EXPECT_EQ(dos.model.console(), "ab");
  ASSERT_EQ(dos.model.calls().size(), 2U);
  for (const std::string& misuse : dos.model.misuses()) ADD_FAILURE() << misuse;
}

// Function 40h with CX = 0 would cut the file at the current position; the
// program never writes nothing, and the layer keeps it from DOS.
TEST(DosLayer, AWriteOfNothingNeverReachesDos) {
  tests::ScratchFolder folder;
  tests::WriteFile(tests::kOutputFile, tests::kSentinel);
  HostDos dos;
  platform::Handle handle = platform::kNoHandle;
  ASSERT_EQ(platform::OpenReadOnly(tests::kOutputFile, handle), error::kNone);
  std::size_t written = 1;
  EXPECT_EQ(platform::WriteHandle(handle, tests::kSentinel, 0, written), error::kNone);
  EXPECT_EQ(written, 0U);
  EXPECT_EQ(platform::CloseHandle(handle, platform::Use::kReading), error::kNone);
  ASSERT_EQ(dos.model.calls().size(), 2U);
  EXPECT_EQ(dos.model.calls()[1].function, kClose);
}

}  // namespace
}  // namespace tavlen::dos_test

namespace tavlen::platform {

// The layer's seam, served by the model. Functions 35h and 25h go to it as
// the int 21h calls they are.
SystemCalls& Sys() {
  using dos_test::DosRegisters;
  using dos_test::HostDos;
  static SystemCalls table = {
      [](Registers& registers) {
        HostDos& dos = HostDos::Current();
        DosRegisters r{registers.ax, registers.bx, registers.cx, registers.dx, 0, 0};
        dos.address = registers.address;
        dos.model.Int21(r);
        registers.ax = r.ax;
        registers.bx = r.bx;
        registers.cx = r.cx;
        registers.dx = r.dx;
        registers.carry = r.carry;
      },
      [](std::uint8_t number) {
        DosRegisters r;
        r.ax = static_cast<std::uint16_t>(dos_test::kGetVector << 8 | number);
        HostDos::Current().model.Int21(r);
        return FarPointer{r.es, r.bx};
      },
      [](std::uint8_t number, FarPointer handler) {
        DosRegisters r;
        r.ax = static_cast<std::uint16_t>(dos_test::kSetVector << 8 | number);
        r.ds = handler.segment;
        r.dx = handler.offset;
        HostDos::Current().model.Int21(r);
      },
      [](std::uint8_t number) {
        const dos_test::FarPointer entry = number == dos_test::kControlCInt
                                               ? dos_test::kProgramControlC
                                               : dos_test::kProgramCriticalError;
        return FarPointer{entry.segment, entry.offset};
      },
  };
  return table;
}

}  // namespace tavlen::platform
