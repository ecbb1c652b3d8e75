// SPDX-License-Identifier: MIT
#include "tests/scratch.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "tests/kit.h"

namespace tavlen::tests {

// A name no other test run is likely to pick.
std::string UniqueName(const std::string& prefix) {
  static std::mt19937_64 random{(std::uint64_t{std::random_device{}()} << 32) ^
                                std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = prefix;
  for (std::uint64_t bits = random(), i = 0; i < 8; ++i, bits /= 36) name += kDigits[bits % 36];
  return name;
}

namespace {

// create_directory says whether the folder really was new, so two runs can
// never share one.
std::filesystem::path FreshFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / UniqueName("tavlen-test-");
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no fresh folder under " + base.string());
}

}  // namespace

ScratchFolder::ScratchFolder() : path_(FreshFolder()), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  RemoveWhatOnlyTheHostSees(path_);
  // A test may have made the folder unwritable or replaced it; clean up what
  // can be cleaned up and never throw from here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tavlen::tests
