// SPDX-License-Identifier: MIT
// Test fixtures shared by the suites: a scratch folder that is the current
// folder while it lives, and the files, links, FIFOs and sockets a case
// arranges in it. How the built program is run there is tests/launcher.h's
// business.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavlen::tests {

// Creates a fresh folder under the system's temporary folder, makes it the
// current folder, and on destruction goes back and removes it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Makes link a symbolic link to target, which need not exist. Wine has no
// symbolic links of its own but runs host programs, so under Wine the
// host's ln makes a real one, which Wine then follows as Linux does.
void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);

// Makes a FIFO; under Wine the host's mkfifo does, as for links.
void MakeFifo(const std::filesystem::path& name);

// Makes a socket bound to the name, which stays in the folder after the
// socket is closed. Only a POSIX host has them; elsewhere it throws.
void MakeSocket(const std::filesystem::path& name);

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace tavlen::tests
