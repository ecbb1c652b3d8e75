// SPDX-License-Identifier: MIT
// What the scratch helpers need of the system the tests run on, one file per
// system: tests/scratch_<platform>.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace tavlen::tests {

// A name no other test run is likely to pick, led by prefix.
std::string UniqueName(const std::string& prefix);

// Removes from a scratch folder what the test system itself cannot see or
// remove, before the folder is removed as usual.
void RemoveWhatOnlyTheHostSees(const std::filesystem::path& folder);

}  // namespace tavlen::tests
