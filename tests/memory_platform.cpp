// SPDX-License-Identifier: MIT
// platform/platform.h served from memory (tests/memory_platform.h). One
// handle reads the text, one takes what is written; any other name
// opened for reading is missing (2), any other handle invalid (6), as on
// every system the program runs on.
#include "tests/memory_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace tavlen {
namespace memory {
namespace {

constexpr platform::Handle kInput = 3;
constexpr platform::Handle kOutput = 4;

struct State {
  std::string_view text;
  std::size_t chunk = 1;
  std::size_t offset = 0;  // into text, of the next read
  bool input_open = false;
  bool output_open = false;
};

State& Memory() {
  static State state;
  return state;
}

}  // namespace

void Serve(std::string_view text, std::size_t chunk) {
  Memory() = State{};
  Memory().text = text;
  Memory().chunk = std::max<std::size_t>(chunk, 1);
}

std::size_t Delivered() {
  return Memory().offset;
}

}  // namespace memory

namespace platform {

using namespace error;
using memory::kInput;
using memory::kOutput;
using memory::Memory;

ErrorNumber OpenReadOnly(const char* name, Handle& handle) {
  if (std::strcmp(name, "tavlen.in") != 0) return kFileNotFound;
  if (Memory().input_open) return kTooManyOpenFiles;
  Memory().input_open = true;
  Memory().offset = 0;
  handle = kInput;
  return kNone;
}

ErrorNumber CreateOrTruncate(const char* name, Handle& handle) {
  if (std::strcmp(name, "tavlen.in") == 0) return kAccessDenied;
  if (Memory().output_open) return kTooManyOpenFiles;
  Memory().output_open = true;
  handle = kOutput;
  return kNone;
}

ErrorNumber ReadHandle(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (handle != kInput || !Memory().input_open) return kInvalidHandle;
  auto& m = Memory();
  got = std::min({count, m.chunk, m.text.size() - m.offset});
  std::memcpy(buffer, m.text.data() + m.offset, got);
  m.offset += got;
  return kNone;
}

ErrorNumber WriteHandle(Handle handle, const void* /*buffer*/, std::size_t count,
                        std::size_t& written) {
  written = 0;
  if (handle != kOutput || !Memory().output_open) return kInvalidHandle;
  written = count;
  return kNone;
}

ErrorNumber CloseHandle(Handle handle, Use) {
  if (handle == kInput && Memory().input_open) {
    Memory().input_open = false;
    return kNone;
  }
  if (handle == kOutput && Memory().output_open) {
    Memory().output_open = false;
    return kNone;
  }
  return kInvalidHandle;
}

void ConsoleWrite(const char* /*text*/, std::size_t /*length*/) {}

void InstallHandlers() {}
void RestoreHandlers() {}

// The process ends as the program's would; nothing in memory outlives it.
void Terminate(std::uint8_t status) {
  std::_Exit(status);
}

}  // namespace platform
}  // namespace tavlen
