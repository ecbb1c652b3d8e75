// SPDX-License-Identifier: MIT
// The scratch helpers of a Windows test build, which work only under Wine.
// Wine has neither symbolic links nor FIFOs of its own but starts host
// programs: the host's ln and mkfifo make them, and Wine then follows them
// as Linux does. On Windows itself there is no host to ask (kernel32 has no
// wine_get_unix_file_name): MakeFifo throws, MakeSymlink throws wherever
// Windows' own symbolic link is refused, and what only the host sees is not
// removed.
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <windows.h>

#include "tests/kit.h"
#include "tests/scratch.h"

namespace tavlen::tests {
namespace {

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

}  // namespace

// Wine cannot see a link to nothing, so cannot remove one either; the host
// removes what the test made, links and FIFOs among it.
void RemoveWhatOnlyTheHostSees(const std::filesystem::path& folder) {
  if (const std::optional<std::string> host = HostPath(folder))
    if (host->find("tavlen-test-") != std::string::npos) RunOnHost(R"(rm -rf -- \"$1\")", {*host});
}

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (!error) return;
  if (RunOnHost(R"(ln -s -- \"$1\" \"$2\")", {target.string(), link.string()})) return;
  throw std::filesystem::filesystem_error("cannot make a symbolic link", target, link, error);
}

void MakeFifo(const std::filesystem::path& name) {
  if (RunOnHost(R"(mkfifo -m 600 -- \"$1\")", {name.string()})) return;
  throw std::runtime_error("cannot make the FIFO " + name.string());
}

void MakeSocket(const std::filesystem::path& name) {
  throw std::runtime_error("no socket in the file system here: " + name.string());
}

}  // namespace tavlen::tests
