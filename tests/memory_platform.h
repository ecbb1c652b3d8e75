// SPDX-License-Identifier: MIT
// A platform layer with no system behind it, for the tests and the fuzzer
// that drive the text file layer from memory on any machine: "tavlen.in"
// is a piece of text handed out in reads of a chosen size. What is written,
// to a file or the console, is taken whole and dropped: these users read
// only, and the bytes written are checked end to end and in the fault
// sweep. Linked with tavlen_portable in place of the build's own platform
// layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavlen::memory {

// From now on "tavlen.in" holds text, and each read hands out at most
// chunk bytes of it (never 0); nothing is open. The text must outlive its
// use.
void Serve(std::string_view text, std::size_t chunk);

// How many bytes of the text the reads have handed out since the input
// was last opened.
std::size_t Delivered();

}  // namespace tavlen::memory
