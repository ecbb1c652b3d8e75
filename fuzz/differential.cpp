// SPDX-License-Identifier: MIT
#include "fuzz/differential.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "fuzz/number_model.h"
#include "textio/textio.h"

#if defined(_WIN32)
#include "platform/win32/syscalls.h"
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/syscalls.h"
#endif

namespace tavlen::differential {
namespace {

struct Memory {
  std::string_view text;
  std::size_t offset = 0;
  std::size_t chunk = 0;
  std::size_t delivered = 0;
} memory;

// Hands out the next piece of the text: at most count bytes, and at most
// one chunk.
std::size_t Deliver(void* buffer, std::size_t count) {
  const std::size_t n = std::min({count, memory.chunk, memory.text.size() - memory.offset});
  std::memcpy(buffer, memory.text.data() + memory.offset, n);
  memory.offset += n;
  memory.delivered += n;
  return n;
}

void Rewind() {
  memory.offset = 0;
  memory.delivered = 0;
}

// The system calls the reader makes, answered from memory for "tavlen.in"
// only, in each system's own terms.
#if defined(_WIN32)

// A handle value no real object of this process has.
const HANDLE kMemoryHandle = reinterpret_cast<HANDLE>(std::intptr_t{0x7150});

HANDLE WINAPI MemoryCreateFile(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                               DWORD disposition, DWORD, HANDLE) {
  if (std::strcmp(name, "tavlen.in") != 0 || access != GENERIC_READ ||
      disposition != OPEN_EXISTING) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  Rewind();
  return kMemoryHandle;
}

BOOL WINAPI MemoryReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED) {
  if (handle != kMemoryHandle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *got = static_cast<DWORD>(Deliver(buffer, count));
  return TRUE;
}

BOOL WINAPI MemoryCloseHandle(HANDLE handle) {
  if (handle != kMemoryHandle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void ServeFromMemory(platform::SystemCalls& sys) {
  sys.CreateFileA = MemoryCreateFile;
  sys.ReadFile = MemoryReadFile;
  sys.CloseHandle = MemoryCloseHandle;
}

#else

// A descriptor no real file of this process has.
constexpr int kMemoryFd = 1000;

int MemoryOpen(const char* path, int flags, mode_t) {
  if (std::strcmp(path, "tavlen.in") != 0 || (flags & O_ACCMODE) != O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  Rewind();
  return kMemoryFd;
}

int MemoryFstat(int fd, struct stat* st) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  *st = {};
  st->st_mode = S_IFREG | 0644;
  st->st_size = static_cast<off_t>(memory.text.size());
  return 0;
}

ssize_t MemoryRead(int fd, void* buffer, size_t count) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  return static_cast<ssize_t>(Deliver(buffer, count));
}

int MemoryClose(int fd) {
  if (fd != kMemoryFd) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

void ServeFromMemory(platform::SystemCalls& sys) {
  sys.open = MemoryOpen;
  sys.fstat = MemoryFstat;
  sys.read = MemoryRead;
  sys.close = MemoryClose;
}

#endif

// The bytes read so far less those still waiting in the buffer.
std::size_t Used(const textio::TextFile& file) {
  return memory.delivered - (file.end - file.position);
}

std::string Show(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps)
    out << " (" << s.value << ", " << s.error << ", @" << s.position << ")";
  return out.str();
}

}  // namespace

std::vector<Step> RunReader(std::string_view text, std::size_t chunk) {
  platform::SystemCalls& sys = platform::Sys();
  const platform::SystemCalls saved = sys;
  ServeFromMemory(sys);
  memory.text = text;
  memory.chunk = chunk;

  std::vector<Step> steps;
  textio::PendingIoError = 0;
  textio::TextFile file;
  textio::BindName(file, "tavlen.in");
  textio::OpenForReading(file);
  if (textio::PendingIoError == 0) {
    for (int round = 0; round < kRounds; ++round) {
      const std::int32_t value = textio::ReadInteger(file);
      steps.push_back({value, textio::PendingIoError, Used(file)});
      textio::SkipLine(file);
      steps.push_back({0, textio::PendingIoError, Used(file)});
    }
    // The error is taken as seen, or closing would keep it pending.
    textio::PendingIoError = 0;
    textio::CloseFile(file);
  }
  const std::uint16_t leftover = textio::PendingIoError;
  textio::PendingIoError = 0;
  sys = saved;
  if (leftover != 0) steps.push_back({0, leftover, 0});
  return steps;
}

std::vector<Step> RunModel(std::string_view text) {
  std::vector<Step> steps;
  model::TextModel model(text);
  for (int round = 0; round < kRounds; ++round) {
    const std::int32_t value = model.ReadInteger();
    steps.push_back({value, model.error(), model.position()});
    model.SkipLine();
    steps.push_back({0, model.error(), model.position()});
  }
  return steps;
}

std::string Compare(std::string_view text) {
  const std::vector<Step> expected = RunModel(text);
  for (const std::size_t chunk : kChunks) {
    const std::vector<Step> got = RunReader(text, chunk);
    if (got != expected) {
      std::ostringstream out;
      out << "reads of " << chunk << " bytes: reader" << Show(got) << "\n  model "
          << Show(expected);
      return out.str();
    }
  }
  return {};
}

}  // namespace tavlen::differential
