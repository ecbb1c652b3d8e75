// SPDX-License-Identifier: MIT
// Two slower ways to the count CountFor gives, kept as its readable
// definition. The program never calls them; the tests and the benchmark do.
#pragma once

#include <cstdint>

namespace tavlen {

// The enumeration exactly as defined, pass by pass. Its time grows with the
// true number of passes, so it finishes in reasonable time only for N up to
// about a million.
std::int32_t CountByWalk(std::int32_t N);

// The same outer walk over k, with each k's inner passes counted at once
// instead of one by one. Its time grows with hi - lo: under a second even
// where that is largest.
std::int32_t CountPerK(std::int32_t N);

}  // namespace tavlen
