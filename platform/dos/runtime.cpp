// SPDX-License-Identifier: MIT
// The block moves the compiler itself calls in a program built for DOS,
// where no C library and no compiler runtime is linked, for copies and
// zeroing. Compiled with -fno-builtin and
// -fno-tree-loop-distribute-patterns, so that the loops below stay loops
// instead of becoming calls of themselves.
#include <cstddef>

extern "C" {

// From the last byte down: right for blocks apart and for a move to a higher
// address, which is every move the program makes (a file's name, from the
// constants into the file's record in the data above them), and for every
// copy, whose blocks never overlap.
void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
  return destination;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
  return memmove(destination, source, count);
}

void* memset(void* destination, int value, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return destination;
}

}  // extern "C"
