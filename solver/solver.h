// SPDX-License-Identifier: MIT
// The solver: the count and the whole run from entry to exit.
#pragma once

#include <cstdint>

namespace tavlen {

// The number of passes the fixed two-level enumeration makes for N, kept to
// its low 32 bits like every other quantity of the program.
std::int32_t CountFor(std::int32_t N);

}  // namespace tavlen
