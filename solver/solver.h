// SPDX-License-Identifier: MIT
// The solver's chief header: the count, which the run (solver/run.h) calls
// once, between reading N and writing the tally.
#pragma once

#include <cstdint>

namespace tavlen {

// The number of passes the fixed two-level enumeration makes for N, kept to
// its low 32 bits like every other quantity of the program.
std::int32_t CountFor(std::int32_t N);

}  // namespace tavlen
