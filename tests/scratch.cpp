#include "tests/scratch.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace tavlen::tests {

namespace {

// A name no other test run is likely to pick; create_directory then says
// whether it really was new, so two runs can never share a folder.
std::filesystem::path FreshFolder() {
  static std::mt19937_64 random{(std::uint64_t{std::random_device{}()} << 32) ^
                                std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = "tavlen-test-";
    for (std::uint64_t bits = random(), i = 0; i < 8; ++i, bits /= 36) name += kDigits[bits % 36];
    const std::filesystem::path candidate = base / name;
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
  // A test may have made the folder unwritable or replaced it; clean up what
  // can be cleaned up and never throw from here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

#if defined(_WIN32)
namespace {

// Starts a host program under Wine, which runs Unix programs given by
// their Unix path, in the current folder. Wine does not let the caller wait
// for such a program or see its status: the caller looks for its result.
bool StartHostProgram(std::string command) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace
#endif

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
#if defined(_WIN32)
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (!error) return;
  // Wine hides a link to nothing, or a loop, from every look at the folder,
  // so the host shell leaves a mark of its own once the link is made.
  const std::string made = link.string() + ".made";
  auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  const std::string command = R"(/bin/sh -c "ln -s -- \"$1\" \"$2\" && : >\"$3\"" sh )" +
                              quoted(target.string()) + " " + quoted(link.string()) + " " +
                              quoted(made);
  if (StartHostProgram(command)) {
    for (int wait = 0; wait < 500; ++wait) {
      std::error_code not_yet;
      if (std::filesystem::remove(made, not_yet)) return;
      Sleep(10);
    }
  }
  throw std::filesystem::filesystem_error("cannot make a symbolic link", target, link, error);
#else
  std::filesystem::create_symlink(target, link);
#endif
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
