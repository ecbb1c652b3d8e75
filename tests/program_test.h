// SPDX-License-Identifier: MIT
// What the end-to-end test files share: the shared table's and each
// platform's own (tests/<platform>/program_test.cpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/expected.h"
#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {

inline void Input(const std::string& bytes) {
  WriteFile("tavlen.in", bytes);
}

// The cases of one test, each in a folder of its own under one scratch
// folder: all arranged first, then run through one launcher call, then
// checked, so that a launcher that starts a whole machine for its runs
// (an emulated machine) starts few.
class Batch {
 public:
  // Makes the next case's folder and arranges it, as the current folder
  // meanwhile; gives the case's index.
  std::size_t Add(const std::function<void(Launch&)>& arrange) {
    const std::size_t index = folders_.size();
    folders_.push_back(scratch_.path() / ("c" + std::to_string(index)));
    std::filesystem::create_directory(folders_.back());
    std::filesystem::current_path(folders_.back());
    Launch launch;
    arrange(launch);
    launches_.push_back(launch);
    arranged_.push_back(Entries(folders_.back()));
    std::filesystem::current_path(scratch_.path());
    return index;
  }

  // Runs every case; gives how each ended, by index.
  std::vector<Exit> Run() const { return RunTavlenInEach(folders_, launches_); }

  const std::filesystem::path& Folder(std::size_t index) const { return folders_[index]; }
  // A file of a case's folder by the name the program gives it.
  std::filesystem::path File(std::size_t index, std::string_view name) const {
    return FileOfTheProgram(folders_[index], name);
  }

  // What a case's folder holds after its run that it did not hold before,
  // other than tavlen.out: the program touches no file but its two.
  std::set<std::string> Strays(std::size_t index) const {
    std::set<std::string> strays;
    const std::string output = File(index, "tavlen.out").filename().string();
    for (const std::string& name : Entries(folders_[index]))
      if (name != output && arranged_[index].count(name) == 0) strays.insert(name);
    return strays;
  }

 private:
  // None when the folder is gone.
  static std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      names.insert(entry.path().filename().string());
    return names;
  }

  ScratchFolder scratch_;
  std::vector<std::filesystem::path> folders_;
  std::vector<Launch> launches_;
  std::vector<std::set<std::string>> arranged_;
};

}  // namespace tavlen::tests
