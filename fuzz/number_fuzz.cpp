// SPDX-License-Identifier: MIT
// libFuzzer entry: the input is the whole content of tavlen.in. Any
// difference between the reader and the model stops the run with both
// traces, and the input that showed it is kept by libFuzzer as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/differential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string difference = tavlen::differential::Compare(text);
  if (!difference.empty()) {
    // Nothing to do if stderr fails too: the abort still reports the input.
    (void)std::fprintf(stderr, "reader and model differ\n  %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
