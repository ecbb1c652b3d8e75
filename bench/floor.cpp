// SPDX-License-Identifier: MIT
// The least a run of tavlen can cost, as a yardstick for the whole program:
// open tavlen.in, read it, create tavlen.out, write one short line, close.
// Plain system calls and nothing from the C++ library, so the process does
// no more than the kernel and the loader make any program do.
#include <fcntl.h>
#include <unistd.h>

int main() {
  char buffer[128];
  const int in = open("tavlen.in", O_RDONLY);
  if (in < 0) return 1;
  const ssize_t got = read(in, buffer, sizeof buffer);
  if (close(in) != 0 || got < 0) return 1;
  const int out = open("tavlen.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return 1;
  const ssize_t put = write(out, "0\r\n", 3);
  return close(out) == 0 && put == 3 ? 0 : 1;
}
