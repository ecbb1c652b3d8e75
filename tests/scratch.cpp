// SPDX-License-Identifier: MIT
#include "tests/scratch.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <cstring>
#include <optional>
#include <vector>

#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tavlen::tests {

namespace {

// A name no other test run is likely to pick.
std::string UniqueName(const std::string& prefix) {
  static std::mt19937_64 random{(std::uint64_t{std::random_device{}()} << 32) ^
                                std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = prefix;
  for (std::uint64_t bits = random(), i = 0; i < 8; ++i, bits /= 36) name += kDigits[bits % 36];
  return name;
}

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

#if defined(_WIN32)

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The host's own path for a Windows one, from the call Wine's kernel32 adds
// for that; nothing on Windows itself.
std::optional<std::string> HostPath(const std::filesystem::path& path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  static const Convert convert = [] {
    Convert found = nullptr;
    const FARPROC proc =
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    static_assert(sizeof found == sizeof proc);
    std::memcpy(&found, &proc, sizeof found);
    return found;
  }();
  if (convert == nullptr) return std::nullopt;
  char* host = convert(std::filesystem::absolute(path).wstring().c_str());
  if (host == nullptr) return std::nullopt;
  std::string result(host);
  HeapFree(GetProcessHeap(), 0, host);
  return result;
}

// Runs a shell script on the host, in the current folder, with the given
// arguments as $1 and on; true once it has succeeded. Wine starts Unix
// programs given by their Unix path, but lets the caller neither wait for
// them nor see their status, so the script leaves a mark of its own when it
// succeeds, and the caller waits for the mark.
bool RunOnHost(const std::string& script, const std::vector<std::string>& arguments) {
  const std::filesystem::path mark =
      std::filesystem::temp_directory_path() / UniqueName("tavlen-host-");
  const std::optional<std::string> host_mark = HostPath(mark);
  if (!host_mark) return false;
  // Within the quoted script, \" stands for a quote.
  std::string command =
      "/bin/sh -c " + Quoted(script + R"( && : >\"$0\")") + " " + Quoted(*host_mark);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int wait = 0; wait < 500; ++wait) {
    std::error_code not_yet;
    if (std::filesystem::remove(mark, not_yet)) return true;
    Sleep(10);
  }
  return false;
}

#endif

}  // namespace

ScratchFolder::ScratchFolder() : path_(FreshFolder()), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
#if defined(_WIN32)
  // Wine cannot see a link to nothing, so cannot remove one either; the
  // host removes what the test made, links and FIFOs among it.
  if (const std::optional<std::string> host = HostPath(path_))
    if (host->find("tavlen-test-") != std::string::npos) RunOnHost(R"(rm -rf -- \"$1\")", {*host});
#endif
  // A test may have made the folder unwritable or replaced it; clean up what
  // can be cleaned up and never throw from here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
#if defined(_WIN32)
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (!error) return;
  if (RunOnHost(R"(ln -s -- \"$1\" \"$2\")", {target.string(), link.string()})) return;
  throw std::filesystem::filesystem_error("cannot make a symbolic link", target, link, error);
#else
  std::filesystem::create_symlink(target, link);
#endif
}

void MakeFifo(const std::filesystem::path& name) {
#if defined(_WIN32)
  if (RunOnHost(R"(mkfifo -m 600 -- \"$1\")", {name.string()})) return;
  throw std::runtime_error("cannot make the FIFO " + name.string());
#else
  if (mkfifo(name.c_str(), 0600) != 0)
    throw std::system_error(errno, std::generic_category(), "mkfifo " + name.string());
#endif
}

void MakeSocket(const std::filesystem::path& name) {
#if defined(_WIN32)
  throw std::runtime_error("no socket in the file system here: " + name.string());
#else
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = name.string();
  if (path.size() >= sizeof address.sun_path)
    throw std::runtime_error("too long for a socket's name: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd == -1) throw std::system_error(errno, std::generic_category(), "socket");
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  close(fd);
  if (bound != 0) throw std::system_error(error, std::generic_category(), "bind " + path);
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
