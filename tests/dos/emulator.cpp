// SPDX-License-Identifier: MIT
#include "tests/dos/emulator.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavlen::dos_test {
namespace {

// The memory of a real-mode PC.
constexpr std::uint32_t kMemory = 0x100000;
// The interrupt vector table, which only DOS writes (functions 25h).
constexpr std::uint32_t kVectorTableEnd = 0x400;
// DOS's own segment: the stack int 24h runs on, and where the handlers
// DOS calls return to.
constexpr std::uint16_t kDosSegment = 0x0080;
constexpr std::uint16_t kDosStackTop = 0x0700;
constexpr std::uint16_t kCriticalReturn = 0x0010;
constexpr std::uint16_t kControlCReturn = 0x0014;
// Where DOS puts the program's PSP.
constexpr std::uint16_t kPspSegment = 0x1000;
constexpr std::uint32_t kSegmentBytes = 0x10000;
constexpr std::uint32_t kParagraph = 16;
constexpr std::uint16_t kImageOffset = 0x100;
// The drive a critical error is on (C:), and the device header's offset
// DOS passes in BP:SI.
constexpr std::uint8_t kDrive = 2;
constexpr std::uint16_t kDeviceHeader = 0x0040;
// What memory holds where nothing was loaded: int 3, should the CPU run
// into it, and never 0.
constexpr std::uint8_t kFill = 0xCC;
// FLAGS at entry: IF and DF set, and the bit that always reads 1.
constexpr std::uint32_t kEntryFlags = 0x0602;
constexpr std::uint32_t kCarryFlag = 0x0001;
constexpr std::uint32_t kInterruptFlag = 0x0200;
constexpr std::uint16_t kFlagsHigh = 0xF000;  // bits 12-15
// The most blocks of code a run may run before it counts as one that never
// ends; a sound run takes a few thousand.
constexpr std::uint64_t kBlockLimit = 20'000'000;
// The most int 21h calls a run may make before it counts as one that never
// ends: a sound run makes a few dozen, one for each byte of a report among
// them, and a program that calls a function DOS lacks again and again
// (DOS 1 comes back from 4Ch) would take minutes to reach the limit above.
constexpr int kCallLimit = 1'000;
// What the upper halves of the 32-bit registers hold where DOS promises
// nothing.
constexpr std::uint32_t kEntryJunk = 0x5AA50000;
constexpr std::uint32_t kReturnJunk = 0xC3E10000;
// The return stubs of the handlers DOS calls are INT 0CCh, which no
// program asks for.
constexpr std::uint8_t kStubInterrupt = 0xCC;
constexpr std::uint8_t kIntImmediate = 0xCD;
constexpr std::uint8_t kInt21 = 0x21;
// Ends the program, as function 4Ch does but with no status; DOS finds the
// PSP in CS.
constexpr std::uint8_t kInt20 = 0x20;

std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return (static_cast<std::uint32_t>(segment) << 4) + offset;
}

std::string Hex4(unsigned value) {
  std::array<char, 8> text{};
  (void)std::snprintf(text.data(), text.size(), "%04X", value & 0xFFFF);
  return text.data();
}

// The run is over for the PC: something no sound run does.
struct Broken {
  std::string what;
};

// The CPU as it was when DOS called a handler of the program's, put back
// when the handler comes back; let go either way, also when the handler
// ends the run instead.
class SavedCpu {
 public:
  explicit SavedCpu(uc_engine* uc) : uc_(uc) {
    (void)uc_context_alloc(uc_, &context_);
    (void)uc_context_save(uc_, context_);
  }
  ~SavedCpu() { (void)uc_context_free(context_); }
  SavedCpu(const SavedCpu&) = delete;
  SavedCpu& operator=(const SavedCpu&) = delete;

  void Restore() { (void)uc_context_restore(uc_, context_); }

 private:
  uc_engine* uc_;
  uc_context* context_ = nullptr;
};

class Pc final : public DosMachine {
 public:
  Pc(const std::vector<std::uint8_t>& image, const PcSetup& setup);
  ~Pc() override;
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  PcOutcome Run();

 private:
  std::string Name(const DosRegisters& registers) override;
  std::vector<std::uint8_t> Bytes(const DosRegisters& registers, std::size_t count) override;
  void Fill(const DosRegisters& registers, const std::vector<std::uint8_t>& bytes) override;
  std::uint8_t CriticalError(FarPointer handler, std::uint8_t ah, std::uint16_t di) override;
  void ControlC(FarPointer handler, const DosRegisters& registers) override;

  static void OnInterrupt(uc_engine* uc, std::uint32_t number, void* user);
  static void OnBlock(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* user);
  static void OnCode(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* user);
  static void OnCount(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* user);
  static bool OnWrite(uc_engine* uc, uc_mem_type type, std::uint64_t address, int size,
                      std::int64_t value, void* user);

  std::uint32_t Get(uc_x86_reg reg) const;
  void Set(uc_x86_reg reg, std::uint32_t value);
  std::uint16_t Word(std::uint32_t linear) const;
  void PutWord(std::uint32_t linear, std::uint16_t value);
  void Push(std::uint16_t value);
  std::string Where() const;
  void Load();
  void RunUntil(std::uint32_t stop);
  void ServiceInt21();
  void Scramble();

  const std::vector<std::uint8_t>& image_;
  PcSetup setup_;
  DosModel model_{*this, setup_.dos_version};
  uc_engine* uc_ = nullptr;
  int interrupt_ = -1;  // the interrupt that stopped the CPU, -1 for none
  std::vector<std::string> failures_;
  bool lacking_ = false;  // an instruction the CPU lacks stopped it
  bool after_pushf_ = false;
  int returns_ = 0;
  std::uint64_t blocks_ = 0;
  std::uint16_t entry_sp_ = 0;
  // Offsets in the program's segment: the lowest the stack wrote, and the
  // end of the highest write below it.
  std::uint32_t lowest_stack_ = 0;
  std::uint32_t highest_data_ = 0;
  std::uint64_t instructions_ = 0;
};

Pc::Pc(const std::vector<std::uint8_t>& image, const PcSetup& setup)
    : image_(image), setup_(setup) {
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) throw std::runtime_error("uc_open");
  for (const Injection& injection : setup.injections) model_.Inject(injection);
  model_.Watch(setup.watcher);
}

Pc::~Pc() {
  if (uc_ != nullptr) (void)uc_close(uc_);
}

std::uint32_t Pc::Get(uc_x86_reg reg) const {
  std::uint32_t value = 0;
  (void)uc_reg_read(uc_, reg, &value);
  return value;
}

void Pc::Set(uc_x86_reg reg, std::uint32_t value) {
  (void)uc_reg_write(uc_, reg, &value);
}

std::uint16_t Pc::Word(std::uint32_t linear) const {
  std::array<std::uint8_t, 2> bytes{};
  (void)uc_mem_read(uc_, linear, bytes.data(), bytes.size());
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

void Pc::PutWord(std::uint32_t linear, std::uint16_t value) {
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(value & 0xFF),
                                             static_cast<std::uint8_t>(value >> 8)};
  (void)uc_mem_write(uc_, linear, bytes.data(), bytes.size());
}

void Pc::Push(std::uint16_t value) {
  const auto sp = static_cast<std::uint16_t>(Get(UC_X86_REG_SP) - 2);
  Set(UC_X86_REG_SP, sp);
  PutWord(Linear(static_cast<std::uint16_t>(Get(UC_X86_REG_SS)), sp), value);
}

std::string Pc::Where() const {
  return Hex4(Get(UC_X86_REG_CS)) + ":" + Hex4(Get(UC_X86_REG_IP));
}

void Pc::Load() {
  (void)uc_mem_map(uc_, 0, kMemory, UC_PROT_ALL);
  std::vector<std::uint8_t> memory(kMemory, kFill);
  const auto put_word = [&memory](std::size_t at, std::uint16_t value) {
    memory[at] = static_cast<std::uint8_t>(value & 0xFF);
    memory[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  // The vector table as the CPU sees it points at int 3s in DOS's segment;
  // the vectors the program asks DOS for are the model's.
  for (std::size_t vector = 0; vector < kVectorTableEnd / 4; ++vector) {
    put_word(vector * 4, kDosStackTop);
    put_word(vector * 4 + 2, kDosSegment);
  }
  // Where the handlers DOS calls return to.
  for (const std::uint16_t stub : {kCriticalReturn, kControlCReturn}) {
    memory[Linear(kDosSegment, stub)] = kIntImmediate;
    memory[Linear(kDosSegment, stub) + 1] = kStubInterrupt;
  }

  const std::uint32_t psp = Linear(kPspSegment, 0);
  std::fill_n(memory.begin() + psp, kImageOffset, std::uint8_t{0});
  memory[psp] = kIntImmediate;  // INT 20h
  memory[psp + 1] = 0x20;
  const std::uint32_t top = kPspSegment + setup_.paragraphs;
  put_word(psp + 2, static_cast<std::uint16_t>(top));
  // The int 22h, 23h and 24h vectors DOS saves at 0Ah, 0Eh and 12h.
  for (const auto& [at, vector] :
       {std::pair{0x0EU, kDosControlC}, std::pair{0x12U, kDosCriticalError}}) {
    put_word(psp + at, vector.offset);
    put_word(psp + at + 2, vector.segment);
  }
  memory[psp + 0x81] = '\r';  // an empty command tail: length 0, CR
  std::copy(image_.begin(), image_.end(), memory.begin() + psp + kImageOffset);

  const std::uint32_t block = setup_.paragraphs * kParagraph;
  entry_sp_ = static_cast<std::uint16_t>(block >= kSegmentBytes ? 0xFFFE : block - 2);
  if (setup_.entry_sp != 0) entry_sp_ = setup_.entry_sp;
  put_word(psp + entry_sp_, 0);  // the word DOS pushes: a near return to INT 20h
  (void)uc_mem_write(uc_, 0, memory.data(), memory.size());
  lowest_stack_ = entry_sp_;

  for (const uc_x86_reg segment : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS})
    Set(segment, kPspSegment);
  Set(UC_X86_REG_FS, 0x0000);
  Set(UC_X86_REG_GS, 0x0000);
  Set(UC_X86_REG_EAX, kEntryJunk);
  Set(UC_X86_REG_EBX, kEntryJunk | 0x0001);
  Set(UC_X86_REG_ECX, kEntryJunk | 0x00FF);
  Set(UC_X86_REG_EDX, kEntryJunk | kPspSegment);
  Set(UC_X86_REG_ESI, kEntryJunk | kImageOffset);
  Set(UC_X86_REG_EDI, kEntryJunk | 0xFFFE);
  Set(UC_X86_REG_EBP, kEntryJunk | 0x091C);
  Set(UC_X86_REG_ESP, kEntryJunk | entry_sp_);
  Set(UC_X86_REG_EFLAGS, kEntryFlags);
  Set(UC_X86_REG_EIP, kImageOffset);

  uc_hook hook = 0;
  (void)uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), this, 1, 0);
  // Writes the program may not make: the vector table, and anything past
  // its block.
  (void)uc_hook_add(uc_, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&OnWrite), this, 0,
                    kMemory - 1);
  (void)uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&OnBlock), this, 1, 0);
  if (setup_.cpu != Cpu::k386) {
    (void)uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnCode), this, 1, 0);
  }
  if (setup_.count_instructions) {
    (void)uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnCount), this, 1, 0);
  }
}

void Pc::OnCount(uc_engine* /*uc*/, std::uint64_t /*address*/, std::uint32_t /*size*/, void* user) {
  ++static_cast<Pc*>(user)->instructions_;
}

void Pc::OnInterrupt(uc_engine* uc, std::uint32_t number, void* user) {
  auto* pc = static_cast<Pc*>(user);
  pc->interrupt_ = static_cast<int>(number);
  (void)uc_emu_stop(uc);
}

void Pc::OnBlock(uc_engine* uc, std::uint64_t /*address*/, std::uint32_t /*size*/, void* user) {
  auto* pc = static_cast<Pc*>(user);
  if (++pc->blocks_ > kBlockLimit) (void)uc_emu_stop(uc);
}

bool Pc::OnWrite(uc_engine* /*uc*/, uc_mem_type /*type*/, std::uint64_t address, int size,
                 std::int64_t /*value*/, void* user) {
  auto* pc = static_cast<Pc*>(user);
  const std::uint32_t program = Linear(kPspSegment, 0);
  const std::uint32_t end = program + std::min(pc->setup_.paragraphs * kParagraph, kSegmentBytes);
  if (address < kVectorTableEnd) {
    pc->failures_.push_back("a write into the vector table at " +
                            Hex4(static_cast<unsigned>(address & 0xFFFF)) + " from " + pc->Where());
  } else if (address >= program && address < program + kSegmentBytes) {
    if (address + static_cast<std::uint64_t>(size) > end)
      pc->failures_.push_back("a write past the block, at offset " +
                              Hex4(static_cast<unsigned>(address - program)) + " from " +
                              pc->Where());
    // A write at or just below SP (a push sees SP before it moves) is the
    // stack's; below that, data's. The stack's lowest must stay above the
    // data's highest.
    const auto offset = static_cast<std::uint32_t>(address - program);
    const std::uint32_t sp = pc->Get(UC_X86_REG_SP);
    if (pc->Get(UC_X86_REG_SS) != kPspSegment) return true;
    if (offset + 4 >= sp)
      pc->lowest_stack_ = std::min(pc->lowest_stack_, offset);
    else
      pc->highest_data_ = std::max(pc->highest_data_, offset + static_cast<std::uint32_t>(size));
  } else if (address >= Linear(kPspSegment, 0) + kSegmentBytes) {
    pc->failures_.push_back("a write past the program's segment from " + pc->Where());
  }
  return true;
}

void Pc::OnCode(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* user) {
  auto* pc = static_cast<Pc*>(user);
  const bool is8086 = pc->setup_.cpu == Cpu::k8086;
  const std::uint32_t stack = Linear(static_cast<std::uint16_t>(pc->Get(UC_X86_REG_SS)),
                                     static_cast<std::uint16_t>(pc->Get(UC_X86_REG_SP)));
  // FLAGS bits 12-15 as the CPU keeps them: what pushf pushed, and what
  // popf is about to load.
  const auto as_kept = [&](std::uint16_t flags) {
    return static_cast<std::uint16_t>(is8086 ? flags | kFlagsHigh : flags & ~kFlagsHigh);
  };
  if (pc->after_pushf_) pc->PutWord(stack, as_kept(pc->Word(stack)));
  pc->after_pushf_ = false;

  std::array<std::uint8_t, 16> bytes{};
  (void)uc_mem_read(uc, address, bytes.data(), std::min<std::size_t>(size, bytes.size()));
  std::size_t i = 0;
  // Segment overrides, LOCK and REP, which both CPUs have.
  while (i + 1 < bytes.size() &&
         (bytes[i] == 0x26 || bytes[i] == 0x2E || bytes[i] == 0x36 || bytes[i] == 0x3E ||
          bytes[i] == 0xF0 || bytes[i] == 0xF2 || bytes[i] == 0xF3))
    ++i;
  const std::uint8_t op = bytes[i];
  // The 386's: FS and GS overrides, the operand- and address-size
  // prefixes, and the two-byte opcodes (0Fh is POP CS on an 8086; the 286
  // has a few, for protected mode, which a real-mode program has no use
  // for).
  bool lacking = op == 0x0F || (op >= 0x64 && op <= 0x67);
  // The 186's and 286's, which an 8086 lacks: PUSHA, POPA, BOUND, PUSH and
  // IMUL with an immediate, INS, OUTS, shifts by an immediate, ENTER,
  // LEAVE.
  if (is8086)
    lacking = lacking || (op >= 0x60 && op <= 0x62) || (op >= 0x68 && op <= 0x6F) || op == 0xC0 ||
              op == 0xC1 || op == 0xC8 || op == 0xC9;
  if (lacking) {
    pc->failures_.push_back(std::string("an instruction the ") + (is8086 ? "8086" : "286") +
                            " lacks (" + Hex4(op).substr(2) + "h) at " + pc->Where());
    pc->lacking_ = true;
    (void)uc_emu_stop(uc);
    return;
  }
  if (op == 0x9C) pc->after_pushf_ = true;
  if (op == 0x9D) pc->PutWord(stack, as_kept(pc->Word(stack)));
}

void Pc::Scramble() {
  for (const uc_x86_reg reg : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                               UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP})
    Set(reg, kReturnJunk | (Get(reg) & 0xFFFF));
}

// NOLINTNEXTLINE(misc-no-recursion): DOS calls the program's handlers from inside its calls
void Pc::RunUntil(std::uint32_t stop) {
  for (;;) {
    const std::uint32_t at = Linear(static_cast<std::uint16_t>(Get(UC_X86_REG_CS)),
                                    static_cast<std::uint16_t>(Get(UC_X86_REG_IP)));
    if (at == stop) return;
    interrupt_ = -1;
    const uc_err error = uc_emu_start(uc_, at, stop, 0, 0);
    if (error != UC_ERR_OK)
      throw Broken{std::string("the CPU stopped: ") + uc_strerror(error) + " at " + Where()};
    if (lacking_) throw Broken{"an instruction the CPU lacks"};
    if (interrupt_ == kInt21) {
      ServiceInt21();
    } else if (interrupt_ == kInt20) {
      if (Get(UC_X86_REG_CS) != kPspSegment)
        failures_.push_back("int 20h with CS " + Hex4(Get(UC_X86_REG_CS)) + ", not the PSP's, at " +
                            Where());
      model_.Int20();
    } else if (interrupt_ >= 0) {
      throw Broken{"int " + Hex4(static_cast<unsigned>(interrupt_)).substr(2) + "h at " + Where()};
    } else if (Linear(static_cast<std::uint16_t>(Get(UC_X86_REG_CS)),
                      static_cast<std::uint16_t>(Get(UC_X86_REG_IP))) != stop) {
      throw Broken{"no end after " + std::to_string(kBlockLimit) + " blocks, at " + Where()};
    }
  }
}

// NOLINTNEXTLINE(misc-no-recursion): DOS calls the program's handlers from inside its calls
void Pc::ServiceInt21() {
  if (returns_ >= kCallLimit)
    throw Broken{"no end after " + std::to_string(kCallLimit) + " int 21h calls, at " + Where()};
  DosRegisters registers{static_cast<std::uint16_t>(Get(UC_X86_REG_AX)),
                         static_cast<std::uint16_t>(Get(UC_X86_REG_BX)),
                         static_cast<std::uint16_t>(Get(UC_X86_REG_CX)),
                         static_cast<std::uint16_t>(Get(UC_X86_REG_DX)),
                         static_cast<std::uint16_t>(Get(UC_X86_REG_DS)),
                         static_cast<std::uint16_t>(Get(UC_X86_REG_ES))};
  model_.Int21(registers);
  Set(UC_X86_REG_AX, registers.ax);
  Set(UC_X86_REG_BX, registers.bx);
  Set(UC_X86_REG_CX, registers.cx);
  Set(UC_X86_REG_DX, registers.dx);
  Set(UC_X86_REG_ES, registers.es);
  const std::uint32_t flags = Get(UC_X86_REG_EFLAGS);
  Set(UC_X86_REG_EFLAGS, registers.carry ? flags | kCarryFlag : flags & ~kCarryFlag);
  if (setup_.scramble_return == kEveryReturn || setup_.scramble_return == returns_) Scramble();
  ++returns_;
}

std::string Pc::Name(const DosRegisters& registers) {
  std::string name;
  for (std::uint16_t offset = registers.dx; name.size() < 128; ++offset) {
    std::uint8_t byte = 0;
    (void)uc_mem_read(uc_, Linear(registers.ds, offset), &byte, 1);
    if (byte == 0) return name;
    name += static_cast<char>(byte);
  }
  model_.Misuse("a name with no NUL in 128 bytes");
  return name;
}

std::vector<std::uint8_t> Pc::Bytes(const DosRegisters& registers, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  (void)uc_mem_read(uc_, Linear(registers.ds, registers.dx), bytes.data(), count);
  return bytes;
}

void Pc::Fill(const DosRegisters& registers, const std::vector<std::uint8_t>& bytes) {
  (void)uc_mem_write(uc_, Linear(registers.ds, registers.dx), bytes.data(), bytes.size());
}

// NOLINTNEXTLINE(misc-no-recursion): DOS calls the program's handlers from inside its calls
std::uint8_t Pc::CriticalError(FarPointer handler, std::uint8_t ah, std::uint16_t di) {
  SavedCpu saved(uc_);
  const std::uint16_t user_flags = static_cast<std::uint16_t>(Get(UC_X86_REG_EFLAGS));
  const std::uint16_t user_cs = static_cast<std::uint16_t>(Get(UC_X86_REG_CS));
  const std::uint16_t user_ip = static_cast<std::uint16_t>(Get(UC_X86_REG_IP));
  // On DOS's stack: the program's int 21h frame, its registers as the call
  // took them, and the frame int 24h returns to DOS through.
  Set(UC_X86_REG_SS, kDosSegment);
  Set(UC_X86_REG_SP, kDosStackTop);
  Push(user_flags);
  Push(user_cs);
  Push(user_ip);
  for (const uc_x86_reg reg :
       {UC_X86_REG_ES, UC_X86_REG_DS, UC_X86_REG_BP, UC_X86_REG_DI, UC_X86_REG_SI, UC_X86_REG_DX,
        UC_X86_REG_CX, UC_X86_REG_BX, UC_X86_REG_AX})
    Push(static_cast<std::uint16_t>(Get(reg)));
  const auto dos_sp = static_cast<std::uint16_t>(Get(UC_X86_REG_SP));
  Push(user_flags);
  Push(kDosSegment);
  Push(kCriticalReturn);
  const std::uint32_t bx = Get(UC_X86_REG_BX);
  const std::uint32_t cx = Get(UC_X86_REG_CX);
  const std::uint32_t dx = Get(UC_X86_REG_DX);
  Set(UC_X86_REG_DS, kDosSegment);
  Set(UC_X86_REG_ES, kDosSegment);
  Set(UC_X86_REG_AX, static_cast<std::uint32_t>(ah) << 8 | kDrive);
  Set(UC_X86_REG_DI, di);
  Set(UC_X86_REG_SI, kDeviceHeader);
  Set(UC_X86_REG_BP, kDosSegment);
  Set(UC_X86_REG_EFLAGS, Get(UC_X86_REG_EFLAGS) & ~kInterruptFlag);
  Set(UC_X86_REG_CS, handler.segment);
  Set(UC_X86_REG_EIP, handler.offset);
  RunUntil(Linear(kDosSegment, kCriticalReturn));
  // What a handler must leave as it found it.
  if (Get(UC_X86_REG_SS) != kDosSegment || Get(UC_X86_REG_SP) != dos_sp)
    model_.Misuse("int 24h came back with SS:SP " + Hex4(Get(UC_X86_REG_SS)) + ":" +
                  Hex4(Get(UC_X86_REG_SP)) + ", not through IRET to " + Hex4(kDosSegment) + ":" +
                  Hex4(dos_sp));
  if (Get(UC_X86_REG_DS) != kDosSegment || Get(UC_X86_REG_ES) != kDosSegment ||
      Get(UC_X86_REG_BX) != bx || Get(UC_X86_REG_CX) != cx || Get(UC_X86_REG_DX) != dx)
    model_.Misuse("int 24h changed DS, ES, BX, CX or DX");
  const auto al = static_cast<std::uint8_t>(Get(UC_X86_REG_AX) & 0xFF);
  saved.Restore();
  return al;
}

// NOLINTNEXTLINE(misc-no-recursion): DOS calls the program's handlers from inside its calls
void Pc::ControlC(FarPointer handler, const DosRegisters& registers) {
  SavedCpu saved(uc_);
  // The call's registers, on the program's stack as the call found it.
  Set(UC_X86_REG_AX, registers.ax);
  Set(UC_X86_REG_BX, registers.bx);
  Set(UC_X86_REG_CX, registers.cx);
  Set(UC_X86_REG_DX, registers.dx);
  Push(static_cast<std::uint16_t>(Get(UC_X86_REG_EFLAGS)));
  Push(kDosSegment);
  Push(kControlCReturn);
  Set(UC_X86_REG_EFLAGS, Get(UC_X86_REG_EFLAGS) & ~kInterruptFlag);
  Set(UC_X86_REG_CS, handler.segment);
  Set(UC_X86_REG_EIP, handler.offset);
  if (setup_.scramble_at_control_c) Scramble();
  RunUntil(Linear(kDosSegment, kControlCReturn));
  saved.Restore();
}

PcOutcome Pc::Run() {
  PcOutcome outcome;
  Load();
  try {
    RunUntil(0);  // the program ends through DOS; linear 0 is no code
    failures_.emplace_back("the run came back to the PC");
  } catch (const Ended& ended) {
    outcome.end = ended.how;
    outcome.status = ended.status;
  } catch (const Broken& broken) {
    failures_.push_back(broken.what);
  }
  outcome.console = model_.console();
  outcome.calls = model_.calls();
  outcome.answers = model_.answers();
  outcome.control_c_at_end = model_.ControlCAtEnd();
  outcome.critical_error_at_end = model_.CriticalErrorAtEnd();
  outcome.failures = model_.misuses();
  outcome.failures.insert(outcome.failures.end(), failures_.begin(), failures_.end());
  outcome.stack_used = entry_sp_ - lowest_stack_;
  outcome.data_end = highest_data_;
  outcome.instructions = instructions_;
  if (lowest_stack_ < highest_data_)
    outcome.failures.push_back("the stack ran down to " + Hex4(lowest_stack_) +
                               ", into data written up to " + Hex4(highest_data_));
  return outcome;
}

}  // namespace

std::vector<std::uint8_t> ReadImage(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t SmallestBlock(const std::vector<std::uint8_t>& image) {
  const auto bytes = static_cast<std::uint32_t>(kImageOffset + image.size() + 2);
  return (bytes + kParagraph - 1) / kParagraph;
}

PcOutcome RunOnPc(const std::vector<std::uint8_t>& image, const PcSetup& setup) {
  Pc pc(image, setup);
  return pc.Run();
}

}  // namespace tavlen::dos_test
