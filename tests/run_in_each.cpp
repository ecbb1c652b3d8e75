// SPDX-License-Identifier: MIT
// How a launcher that starts one process per run runs a batch of cases:
// one after another, each in its folder; and the program names its files as
// the host does.
#include <cstddef>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/launcher.h"

namespace tavlen::tests {

namespace fs = std::filesystem;

std::vector<Exit> RunTavlenInEach(const std::vector<fs::path>& folders,
                                  const std::vector<Launch>& launches) {
  EXPECT_EQ(folders.size(), launches.size());
  std::vector<Exit> exits;
  const fs::path previous = fs::current_path();
  for (std::size_t i = 0; i < folders.size() && i < launches.size(); ++i) {
    fs::current_path(folders[i]);
    exits.push_back(RunTavlen(launches[i]));
    // The run may have removed the folder it ran in.
    fs::current_path(previous);
  }
  return exits;
}

fs::path FileOfTheProgram(const fs::path& folder, std::string_view name) {
  return folder / name;
}

}  // namespace tavlen::tests
