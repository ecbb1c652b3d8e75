// SPDX-License-Identifier: MIT
// The end-to-end cases only a POSIX program has: the mode of a new output
// under the umask, and running out of descriptors.
#include <elf.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/program_test.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

namespace fs = std::filesystem;

TEST(Program, NewOutputGetsMode0666LessTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  const Case cases[] = {{0, 0666}, {022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const Case& c : cases) {
    ScratchFolder scratch;
    WriteFile("tavlen.in", "25");
    const mode_t previous = umask(c.umask);
    const Exit exit = RunTavlen();
    umask(previous);
    ASSERT_EQ(exit.status, 0);
    struct stat st {};
    ASSERT_EQ(stat("tavlen.out", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
  }
}

// A dynamically linked program needs descriptors before main to load its
// libraries, so only a static one can be run out of them. It is static when
// none of its program headers names an interpreter (PT_INTERP); the headers
// are read in the file's own class (32 or 64 bits) and byte order, which are
// the target's, not necessarily this test's host.
bool IsStatic(const fs::path& program) {
  const std::string image = ReadFile(program);
  if (image.size() < EI_NIDENT || image.compare(0, SELFMAG, ELFMAG) != 0) return false;
  const unsigned char elf_class = static_cast<unsigned char>(image[EI_CLASS]);
  const unsigned char data = static_cast<unsigned char>(image[EI_DATA]);
  if ((elf_class != ELFCLASS32 && elf_class != ELFCLASS64) ||
      (data != ELFDATA2LSB && data != ELFDATA2MSB))
    return false;
  const bool wide = elf_class == ELFCLASS64;
  // The unsigned field of `size` bytes at `at`, or nothing past the end.
  const auto field = [&](std::uint64_t at, std::size_t size) -> std::optional<std::uint64_t> {
    if (at > image.size() || size > image.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t byte = data == ELFDATA2MSB ? i : size - 1 - i;
      value = value << 8 | static_cast<unsigned char>(image[static_cast<std::size_t>(at) + byte]);
    }
    return value;
  };
  // e_phoff, e_phentsize and e_phnum where this class keeps them.
  const auto table = wide ? field(offsetof(Elf64_Ehdr, e_phoff), sizeof(Elf64_Ehdr::e_phoff))
                          : field(offsetof(Elf32_Ehdr, e_phoff), sizeof(Elf32_Ehdr::e_phoff));
  const auto entry_size =
      field(wide ? offsetof(Elf64_Ehdr, e_phentsize) : offsetof(Elf32_Ehdr, e_phentsize),
            sizeof(Elf64_Ehdr::e_phentsize));
  const auto count = field(wide ? offsetof(Elf64_Ehdr, e_phnum) : offsetof(Elf32_Ehdr, e_phnum),
                           sizeof(Elf64_Ehdr::e_phnum));
  if (!table || !entry_size || !count || *table > image.size()) return false;
  for (std::uint64_t i = 0; i < *count; ++i) {
    // p_type leads a program header in both classes.
    const auto type = field(*table + i * *entry_size, sizeof(Elf64_Phdr::p_type));
    if (!type || *type == PT_INTERP) return false;
  }
  return true;
}

TEST(Program, OutOfDescriptorsIsError4) {
  if (!IsStatic(ProgramUnderTest())) GTEST_SKIP() << "tavlen is linked dynamically";
  if (kEmulated) GTEST_SKIP() << "the emulator needs a descriptor of its own to load tavlen";
  ScratchFolder scratch;
  Input("25");
  Launch launch;
  LimitOpenFiles(launch, 3);  // standard input, output and error only
  const Exit exit = RunTavlen(launch);
  EXPECT_EQ(exit.status, 4);
  EXPECT_EQ(exit.output, Report(4, at::kOpenInput));
}

}  // namespace
}  // namespace tavlen::tests
