// SPDX-License-Identifier: MIT
#include "tests/dos/bare_pc.h"

#include <unicorn/unicorn.h>

#include <stdexcept>

namespace tavlen::dos_test {
namespace {

// Runs a 16-bit program image on an emulated CPU up to its first interrupt, then hands back its
// memory and what went wrong, if anything. RunBare fills the segment and the registers, then
// starts the CPU with two hooks that share one State: one counts instructions, the other keeps the
// interrupt number. Either can stop the CPU, and RunBare judges the run afterwards from the CPU
// error, that number and AX.
constexpr std::uint32_t kMemory = 0x100000;
constexpr std::uint16_t kSegment = 0x1000;
constexpr std::uint32_t kBase = kSegment * 16U;
constexpr std::uint32_t kSegmentBytes = 0x10000;
constexpr std::uint16_t kImageOffset = 0x100;
constexpr std::uint64_t kInstructionLimit = 100'000'000;

struct State {
  std::uint64_t instructions = 0;
  int interrupt = -1;
};

void OnCode(uc_engine* uc, std::uint64_t /*address*/, std::uint32_t /*size*/, void* user) {
  auto* state = static_cast<State*>(user);
  // A stop from here is no CPU error: interrupt stays -1, so RunBare reports an endless loop as an
  // end without function 4Ch.
  if (++state->instructions > kInstructionLimit) (void)uc_emu_stop(uc);
}

void OnInterrupt(uc_engine* uc, std::uint32_t number, void* user) {
  // The run stops instead of serving the interrupt, so AX still holds the program's function
  // number when RunBare reads it.
  static_cast<State*>(user)->interrupt = static_cast<int>(number);
  (void)uc_emu_stop(uc);
}

}  // namespace

BareRun RunBare(const std::vector<std::uint8_t>& image, std::uint16_t input_at,
                const std::vector<std::uint8_t>& input) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) throw std::runtime_error("uc_open");
  (void)uc_mem_map(uc, 0, kMemory, UC_PROT_ALL);
  (void)uc_mem_write(uc, kBase + kImageOffset, image.data(), image.size());
  (void)uc_mem_write(uc, kBase + input_at, input.data(), input.size());
  for (const uc_x86_reg reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) {
    const std::uint32_t segment = kSegment;
    (void)uc_reg_write(uc, reg, &segment);
  }
  for (const uc_x86_reg reg : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                               UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP}) {
    const std::uint32_t junk = 0x7E810000;
    (void)uc_reg_write(uc, reg, &junk);
  }
  const std::uint32_t sp = 0x7E81FFFE;
  (void)uc_reg_write(uc, UC_X86_REG_ESP, &sp);
  // Both hooks write through this object's address, so it has to outlive uc_emu_start.
  State state;
  uc_hook hook = 0;
  (void)uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnCode), &state, 1, 0);
  (void)uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt), &state, 1, 0);
  BareRun run;
  const uc_err error = uc_emu_start(uc, kBase + kImageOffset, kMemory, 0, 0);
  std::uint32_t ax = 0;
  (void)uc_reg_read(uc, UC_X86_REG_AX, &ax);
  // A CPU error comes first, as AX and the interrupt number say little after one. Otherwise the
  // exit status is left open: AX = 4C01h masks to 4C00h and passes.
  if (error != UC_ERR_OK) {
    run.failure = std::string("the CPU stopped: ") + uc_strerror(error);
  } else if (state.interrupt != 0x21 || (ax & 0xFF00) != 0x4C00) {
    run.failure = "no end through function 4Ch (interrupt " + std::to_string(state.interrupt) +
                  ", AX " + std::to_string(ax & 0xFFFF) + ")";
  }
  run.instructions = state.instructions;
  run.segment.resize(kSegmentBytes);
  (void)uc_mem_read(uc, kBase, run.segment.data(), run.segment.size());
  (void)uc_close(uc);
  return run;
}

}  // namespace tavlen::dos_test
