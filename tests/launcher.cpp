// SPDX-License-Identifier: MIT
// What every launcher shares.
#include <cstdlib>

#include "tests/launcher.h"

namespace tavlen::tests {

// TAVLEN_PROGRAM in the environment, when set and not empty, names the
// program to run instead of the one this build made (TAVLEN_EXE). A test
// program built for this machine can so drive a program built for another
// system, through a launcher that starts it under that system's emulator;
// the cases it holds it to are those of the platform the build is for.
std::filesystem::path ProgramUnderTest() {
  const char* named = std::getenv("TAVLEN_PROGRAM");
  if (named != nullptr && *named != '\0') return named;
  return TAVLEN_EXE;
}

}  // namespace tavlen::tests
