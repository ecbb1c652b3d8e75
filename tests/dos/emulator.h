// SPDX-License-Identifier: MIT
// An emulated PC that runs tavlen.com as DOS runs it, on Unicorn's x86 in
// 16-bit real mode, with the DOS model of dos_model.h answering int 21h.
//
// DOS loads a .COM file into a block of memory that holds at least the file
// and its PSP: the PSP at offset 0 (INT 20h at 0, the segment past the
// block at 2, an empty command tail at 80h), the file's bytes from 100h,
// CS = DS = ES = SS = the PSP's segment, IP = 100h, and SP at the top of the
// block (FFFEh when the block holds 64 KB or more) with a word 0 pushed.
// The PC does the same, and leaves what DOS promises nothing about in a
// state no program may rely on: the upper halves of every 32-bit register
// non-zero, DF set, every byte of memory past the image non-zero.
//
// Int 24h runs the program's handler on DOS's stack with DOS's DS, the
// registers of the failed call pushed as DOS documents, and reads AL back;
// int 23h runs it from inside the call, with the call's registers. Int 20h
// ends the run where CS holds the PSP's segment, and fails it elsewhere. An
// 8086 or a 286 is the 386 with FLAGS bits 12-15 as those CPUs keep them
// (always set on an 8086, always clear in real mode on a 286), and any
// instruction they lack a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/dos_model.h"

namespace tavlen::dos_test {

enum class Cpu : std::uint8_t { k386, k286, k8086 };

// Every int 21h return, counted from 0 over the whole run.
inline constexpr int kEveryReturn = -2;
inline constexpr int kNoReturn = -1;

// A block of 64 KB, a whole segment, in 16-byte paragraphs.
inline constexpr std::uint32_t kFullSegment = 0x1000;

struct PcSetup {
  // The block DOS gives the program, from the PSP on, in 16-byte
  // paragraphs.
  std::uint32_t paragraphs = kFullSegment;
  Cpu cpu = Cpu::k386;
  // What function 30h answers; DOS 1 lacks it (dos_model.h).
  DosVersion dos_version;
  // The int 21h return (or every one) that changes the upper halves of
  // EAX, EBX, ECX, EDX, ESI, EDI, EBP and ESP.
  int scramble_return = kNoReturn;
  std::vector<Injection> injections;
  // Changes the same upper halves as DOS calls int 23h.
  bool scramble_at_control_c = false;
  // SP at entry, where DOS may put it above the block's end (FFFEh in a
  // block under 64 KB); 0 puts it at the block's top.
  std::uint16_t entry_sp = 0;
  // Counts the instructions the CPU runs (slower).
  bool count_instructions = false;
  // Put to every int 21h call, when given (dos_model.h).
  CallWatcher* watcher = nullptr;
};

struct PcOutcome {
  End end = End::kNone;
  int status = -1;
  std::string console;
  std::vector<Call> calls;
  std::vector<std::uint8_t> answers;                   // the int 24h handler's AL, each time
  FarPointer control_c_at_end, critical_error_at_end;  // at function 4Ch
  // What went wrong: the model's misuses, a CPU fault, an instruction the
  // CPU lacks, a write outside the program's memory, a run that never
  // ended, the stack run into data. Empty for a sound run.
  std::vector<std::string> failures;
  // The deepest the stack went below SP at entry, in bytes.
  std::uint32_t stack_used = 0;
  // The end of the highest write below the stack: where the data ends.
  std::uint32_t data_end = 0;
  // The instructions run, when counted.
  std::uint64_t instructions = 0;
};

// The vectors DOS's own handlers are in, before the program runs.
inline constexpr FarPointer kDosControlC = DosModel::kDosControlC;
inline constexpr FarPointer kDosCriticalError = DosModel::kDosCriticalError;

// The image, as the build made it.
std::vector<std::uint8_t> ReadImage(const std::filesystem::path& path);

// The smallest block, in paragraphs, that DOS loads the image into: its
// PSP, its bytes and the word DOS pushes.
std::uint32_t SmallestBlock(const std::vector<std::uint8_t>& image);

// One run of the image in the current folder.
PcOutcome RunOnPc(const std::vector<std::uint8_t>& image, const PcSetup& setup);

}  // namespace tavlen::dos_test
