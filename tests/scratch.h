// SPDX-License-Identifier: MIT
// Test fixtures shared by the suites: a scratch folder that is the current
// folder while it lives, and the files a case arranges in it. How the built
// program is run there is the launcher's business (tests/kit.h).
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

// The links, FIFOs and sockets a case arranges are the system's own to make
// (tests/kit.h).

// A name no other test run is likely to pick, led by prefix.
std::string UniqueName(const std::string& prefix);

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace tavlen::tests
