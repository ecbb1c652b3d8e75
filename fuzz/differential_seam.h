// SPDX-License-Identifier: MIT
// Between the shared part of the differential reader (differential.cpp)
// and each platform's (differential_<platform>.cpp): the platform part
// answers the reader's system calls for "tavlen.in" in its system's own
// terms, and hands out the text through the shared part.
#pragma once

#include <cstddef>

namespace tavlen::differential {

// The next piece of the text into the buffer: at most count bytes, and at
// most one chunk. Returns how many.
std::size_t Deliver(void* buffer, std::size_t count);
// Back to the start of the text, as opening the file again does.
void Rewind();
std::size_t TextSize();

// Points the platform layer's system calls for the input at the text, and
// back at what they were.
void ServeFromMemory();
void ServeFromTheSystem();

}  // namespace tavlen::differential
